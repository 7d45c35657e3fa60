#pragma once
// The application object that the event loop drives, and its creator.
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "tessaphon/gui/color.hpp"
#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/input.hpp"

namespace tessaphon::gui {

// Every frame the loop calls `raw_input_hook`, then `logic`, then `ui`, each once. When the
// window closes it calls `save` and then `on_exit`, once each, and drops the application before
// the window goes. All on the main thread.
class App {
 public:
  virtual ~App() = default;

  // Before the frame's input reaches the context; the hook may change it (add events, say).
  virtual void raw_input_hook(Context& ctx, RawInput& input) {
    (void)ctx;
    (void)input;
  }
  virtual void logic(Context& ctx) { (void)ctx; }
  virtual void ui(Context& ctx) = 0;
  // Every `auto_save_interval` (kept within a second and a day) while the loop runs, and once
  // when the window closes.
  virtual void save() {}
  virtual std::chrono::milliseconds auto_save_interval() const { return std::chrono::seconds(30); }
  virtual void on_exit() {}
  // What the frame is filled with before anything is drawn.
  virtual Rgba clear_color() const { return Rgba{0.08f, 0.08f, 0.08f, 1.0f}; }
};

// Given to the creator once the window and the context exist, before the first frame.
struct CreationContext {
  Context& ctx;
};

// Called once; an error text ends the event loop with that text as its error.
using AppCreator = std::move_only_function<std::expected<std::unique_ptr<App>, std::string>(
    CreationContext& creation)>;

}  // namespace tessaphon::gui
