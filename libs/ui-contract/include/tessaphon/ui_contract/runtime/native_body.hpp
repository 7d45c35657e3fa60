#pragma once
// The body of a framework window shown as a native window of its own: it records where the
// window sits on the screen (so a drag's shared pointer maps into it), keeps an operating-system
// close request for the window's owner to decide, and runs a component's content with the
// window's own text environment and focus scope.
#include <cstdint>
#include <functional>
#include <optional>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/ui_contract/runtime/text_env.hpp"

namespace tessaphon::ui_contract {

struct NativeBodyInput {
  std::uint64_t window_id = 0;
  std::uint64_t env_key = 0;   // where the window's text environment is recorded
  bool opens_focus_scope = true;
  bool sizing_run = false;     // the layout solver only measures
  // The content, given the window's rectangle and environment; answers the measured size.
  std::function<gui::Vec2(gui::Context&, const gui::Rect&, const TextEnvRef&)> content;
  std::optional<gui::Vec2> measured;  // written by the body outside a sizing run
  bool ran = false;
};

// The steps every body starts with: the screen rectangle and the close request.
void native_body_start(gui::Context& ctx, const NativeBodyInput& input);
void native_body_content(gui::Context& ctx, NativeBodyInput& input);

}  // namespace tessaphon::ui_contract
