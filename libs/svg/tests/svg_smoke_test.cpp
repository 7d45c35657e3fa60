#include <gtest/gtest.h>

#include "tessaphon/svg/svg_render.hpp"

namespace tessaphon::svg {
TEST(SvgLoad, DrawsASimpleIcon) {
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect x="0" y="0" width="12" height="24" fill="#fff"/></svg>)";
  auto tree = load_svg(svg, SvgLimits{}, {});
  ASSERT_TRUE(tree) << to_text(tree.error());
  EXPECT_EQ(tree->width(), 24);
  auto pixmap = render_guarded(*tree, scale_transform(32.0f / 24, 32.0f / 24), 32, 32, 0, 67108864);
  ASSERT_TRUE(pixmap) << pixmap.error().message;
  EXPECT_EQ(pixmap->rgba[3], 255);
  EXPECT_EQ(pixmap->rgba[(31 * 32 + 31) * 4 + 3], 0);
}
}  // namespace tessaphon::svg
