#include "tessaphon/desktop_ui/shell_stand_in.hpp"

#include <mutex>

#include "tessaphon/desktop_ui/app_state.hpp"
#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/text_layout.hpp"

namespace tessaphon::desktop_ui {

namespace {

constexpr float kMargin = 12.0f;
constexpr float kNameSize = 20.0f;
constexpr float kStatusSize = 13.0f;

// The installs of the font slot the toolkit has been given, kept in the context's data store.
const gui::Id kFontsGivenId = gui::id_from_str("tessaphon.shell.fonts_given");
// Above the main windows' dock areas, so the two lines stay readable over the panels.
const gui::LayerId kLayer{gui::LayerOrder::Tooltip, gui::id_from_str("tessaphon.shell")};

void give_fonts(AppState& state, gui::Context& ctx) {
  const auto& slot = *state.fonts.slot;
  gui::FontDefinitions definitions;
  gui::FontHooks hooks;
  std::uint64_t installs = 0;
  {
    std::shared_lock lock(slot.lock);
    installs = slot.installs;
    if (installs == ctx.data_get<std::uint64_t>(kFontsGivenId).value_or(0)) return;
    definitions = slot.definitions;
    hooks = slot.hooks;
  }
  ctx.set_fonts(std::move(definitions), std::move(hooks));
  ctx.data_insert(kFontsGivenId, installs);
  // The fonts serve from the next pass on.
  ctx.request_repaint();
}

}  // namespace

void paint_shell_stand_in(AppState& state, gui::Context& ctx) {
  give_fonts(state, ctx);
  const gui::ViewportInfo viewport = ctx.viewport();
  if (!viewport.inner_rect) return;
  const gui::Rect clip{{0.0f, 0.0f}, viewport.inner_rect->size()};
  const float width = std::max(clip.width() - 2.0f * kMargin, 1.0f);
  float y = kMargin;
  const auto line = [&](std::string text, float size, gui::Rgba color) {
    if (text.empty()) return;
    gui::TextFormat format;
    format.size = size;
    format.color = color;
    gui::LayoutRequest request = gui::simple_request(std::move(text), format, width);
    request.max_rows = 1;
    auto galley = ctx.layout(request);
    const float height = galley->rect.height();
    ctx.paint_add(kLayer, clip, gui::shape::Text{{kMargin, y}, std::move(galley), {}, 0.0f});
    y += height + kMargin * 0.5f;
  };
  line(state.engine.session().name, kNameSize, {0.92f, 0.92f, 0.92f, 1.0f});
  line(state.status_message, kStatusSize, {0.65f, 0.65f, 0.65f, 1.0f});
  // The UI state's status line: what the dock areas and the UI commands last reported.
  line(state.ui_state.status, kStatusSize, {0.65f, 0.65f, 0.65f, 1.0f});
}

}  // namespace tessaphon::desktop_ui
