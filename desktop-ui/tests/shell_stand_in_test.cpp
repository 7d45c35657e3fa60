#include "tessaphon/desktop_ui/shell_stand_in.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tessaphon/desktop_ui/app_state.hpp"
#include "tessaphon/gui/context.hpp"
#include "tessaphon/tssn/session.hpp"
#include "tessaphon/ui_contract/fonts/font_slot.hpp"

namespace {

using namespace tessaphon;

gui::RawInput window_input() {
  gui::RawInput input;
  input.viewport().inner_rect = gui::Rect{{0, 0}, {400, 300}};
  return input;
}

// The texts of the shapes the pass painted, in paint order.
std::vector<std::string> painted_texts(const gui::FullOutput& out) {
  std::vector<std::string> texts;
  for (const auto& layer : out.viewports.at(gui::kRootViewport).layers)
    for (const auto& s : layer.shapes)
      if (const auto* text = std::get_if<gui::shape::Text>(&s.shape)) texts.push_back(text->galley->text);
  return texts;
}

TEST(ShellStandIn, PaintsTheSessionNameAndStatusWithTheInstalledFonts) {
  desktop_ui::AppState state =
      desktop_ui::new_app_state(engine::engine_new(tssn::new_session()), std::nullopt, {});
  state.status_message = "Opened demo.tssn";
  const std::string name = state.engine.session().name;
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  auto data = std::make_shared<gui::FontData>();
  data->bytes = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                            std::istreambuf_iterator<char>());
  gui::FontDefinitions definitions;
  gui::add_font_face(definitions, "dejavu", data);
  definitions.families[gui::FontFamily::proportional()] = {"dejavu"};
  ui_contract::fonts_install(*state.fonts.slot, definitions);

  gui::Context ctx;
  const auto first = ctx.run(window_input(), [&](gui::Context& c) { desktop_ui::paint_shell_stand_in(state, c); });
  EXPECT_EQ(painted_texts(first), (std::vector<std::string>{name, "Opened demo.tssn"}));
  // The fonts reach the toolkit for the next pass, which draws glyphs with them.
  EXPECT_TRUE(first.viewports.at(gui::kRootViewport).repaint_delay.has_value());
  std::size_t glyphs = 0;
  const auto second = ctx.run(window_input(), [&](gui::Context& c) {
    desktop_ui::paint_shell_stand_in(state, c);
  });
  for (const auto& layer : second.viewports.at(gui::kRootViewport).layers)
    for (const auto& s : layer.shapes)
      if (const auto* text = std::get_if<gui::shape::Text>(&s.shape))
        for (const auto& g : text->galley->glyphs) glyphs += g.rect.width() > 0 ? 1 : 0;
  EXPECT_GT(glyphs, 10u);
  EXPECT_FALSE(second.viewports.at(gui::kRootViewport).repaint_delay.has_value());
}

}  // namespace
