#include "tessaphon/theme/builtins.hpp"

#include <gtest/gtest.h>

#include "tessaphon/theme/format.hpp"
#include "tessaphon/theme/resolve.hpp"

namespace tessaphon::theme {
namespace {

TEST(BuiltinThemes, AreTheTwelveInTheirOrder) {
  const char* ids[] = {"vantor.orvella",        "vantor.pro",
                       "vantor.pro-light-gray", "vantor.graphite",
                       "vantor.studio",         "vantor.solarized-dark",
                       "vantor.adwaita",        "vantor.breeze",
                       "vantor.classic",        "vantor.soft",
                       "vantor.kestrin-modern", "vantor.kestrin-modern-medium"};
  const auto themes = builtin_themes();
  ASSERT_EQ(themes.size(), std::size(ids));
  for (std::size_t index = 0; index < themes.size(); ++index) {
    EXPECT_EQ(themes[index].id.text(), ids[index]);
    EXPECT_EQ(themes[index].version, 1u);
  }
  EXPECT_EQ(themes[0].name, "Orvella");
  EXPECT_EQ(themes[11].name, "Kestrin Modern Medium");
  EXPECT_EQ(builtin_themes().data(), themes.data());
}

TEST(BuiltinThemes, ChoosingFallsBackToTheBrandTheme) {
  EXPECT_EQ(choose_builtin_theme("vantor.pro").id.text(), "vantor.pro");
  for (const char* id : {"vantor.Pro", "pro", "vantor.nothing", ""}) {
    EXPECT_EQ(choose_builtin_theme(id).id.text(), kBrandThemeId) << id;
  }
}

}  // namespace
}  // namespace tessaphon::theme
