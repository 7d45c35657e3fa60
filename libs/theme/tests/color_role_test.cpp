#include <gtest/gtest.h>

#include <string>

#include "tessaphon/theme/color_tokens.hpp"

namespace tessaphon::theme {
namespace {

TEST(ColorRole, EveryNameMapsBackToItsRole) {
  for (std::size_t index = 0; index < kColorRoleCount; ++index) {
    const ColorRole role = role_at(index);
    EXPECT_EQ(color_role_from_name(color_role_name(role)), role) << index;
  }
  EXPECT_EQ(color_role_name(ColorRole::SurfacePanel), "surface.panel");
  EXPECT_EQ(color_role_name(ColorRole::GoodSolidPressed), "status.good.solid_pressed");
  EXPECT_EQ(color_role_name(ColorRole::DataSeries3), "data.series.3");
  EXPECT_EQ(color_role_name(ColorRole::EdgeDark), "edge.dark");
}

TEST(ColorRole, NamesMatchExactly) {
  struct Case {
    std::string name;
    ColorRole role;
  };
  const Case cases[] = {
      {"SURFACE.PANEL", ColorRole::None},
      {"Surface.panel", ColorRole::None},
      {" surface.panel", ColorRole::None},
      {"surface.panel ", ColorRole::None},
      {"surface.pane", ColorRole::None},
      {"data.series.8", ColorRole::None},
      {"status.good", ColorRole::None},
      {"surface", ColorRole::None},
      {"", ColorRole::None},
      {std::string(26, 'a'), ColorRole::None},
      {"data.red", ColorRole::DataRed},
      {"edge.dark", ColorRole::EdgeDark},
      {"status.good.solid_pressed", ColorRole::GoodSolidPressed},
      {std::string("surface.panel\0", 14), ColorRole::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(color_role_from_name(c.name), c.role) << '"' << c.name << '"';
  }
}

TEST(ColorRole, SettingOneSlotLeavesTheOthers) {
  ColorTokens palette;
  for (std::size_t index = 0; index < kColorRoleCount; ++index) {
    set_theme_color(palette, role_at(index), static_cast<Rgba8>(index + 1));
  }
  EXPECT_EQ(palette.surface.background, 1u);
  EXPECT_EQ(palette.data.series[7], static_cast<Rgba8>(role_index(ColorRole::DataSeries7) + 1));
  EXPECT_EQ(palette.edge.dark, 111u);
  const ColorTokens before = palette;
  set_theme_color(palette, ColorRole::AccentText, 0xdeadbeef);
  EXPECT_EQ(theme_color(palette, ColorRole::AccentText), 0xdeadbeefu);
  EXPECT_EQ(palette.accent.text, 0xdeadbeefu);
  for (std::size_t index = 0; index < kColorRoleCount; ++index) {
    if (role_at(index) == ColorRole::AccentText) continue;
    EXPECT_EQ(theme_color(palette, role_at(index)), theme_color(before, role_at(index)));
  }
}

}  // namespace
}  // namespace tessaphon::theme
