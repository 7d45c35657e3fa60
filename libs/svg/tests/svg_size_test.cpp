#include <gtest/gtest.h>

#include <string>

#include "tessaphon/svg/svg_size.hpp"
#include "tessaphon/svg/svg_tree.hpp"

namespace tessaphon::svg {
namespace {

std::string document(const std::string& root_attributes, const std::string& body = "") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root_attributes + ">" + body +
         "<rect width=\"4\" height=\"4\"/></svg>";
}

// Whenever the root alone settles the size, it is the size the renderer reads for the same text;
// when it does not, measuring still gives the renderer's size.
TEST(SvgSize, RootSizeAgreesWithTheLoadedTree) {
  struct Case {
    std::string attributes;
    std::string body;
    bool settled;
  };
  const Case cases[] = {
      {"width=\"24\" height=\"16\"", "", true},
      {"width=\"24px\" height=\"1.5e1px\"", "", true},
      {"width=\"12pt\" height=\"3pc\"", "", true},
      {"width=\"1in\" height=\"25.4mm\"", "", true},
      {"width=\"2.54cm\" height=\"10\" viewBox=\"0 0 5 5\"", "", true},
      {"viewBox=\"0 0 32 20\"", "", true},
      {"viewBox=\"-4,-4, 256,128\"", "", true},
      {"width=\"40\" viewBox=\"0 0 24 12\"", "", true},
      {"width=\"50%\" height=\"100%\" viewBox=\"0 0 24 12\"", "", true},
      {"", "", true},
      {"width=\"2em\" height=\"2em\"", "", false},
      {"width=\" 24\" height=\"24\"", "", false},
      {"width=\"24\" height=\"24\" style=\"font-size:20px\"", "", false},
      {"width=\"24\" height=\"24\"", "<style>svg{width:8px}</style>", false},
      {"viewBox=\"0 0 24\"", "", false},
  };
  for (const Case& c : cases) {
    const std::string text = document(c.attributes, c.body);
    auto root = parse_guarded(text, SvgLimits{});
    ASSERT_TRUE(root) << text;
    auto tree = build_svg_tree(*root, {});
    ASSERT_TRUE(tree) << text;
    const SvgSize loaded{tree->width(), tree->height()};
    const auto settled = intrinsic_size(*root);
    EXPECT_EQ(settled.has_value(), c.settled) << text;
    if (settled) {
      EXPECT_FLOAT_EQ(settled->width, loaded.width) << text;
      EXPECT_FLOAT_EQ(settled->height, loaded.height) << text;
    }
    auto measured = measure_svg(text, SvgLimits{});
    ASSERT_TRUE(measured) << text;
    EXPECT_FLOAT_EQ(measured->width, loaded.width) << text;
    EXPECT_FLOAT_EQ(measured->height, loaded.height) << text;
  }
}

TEST(SvgSize, MeasuringRefusesWhatLoadingRefuses) {
  const std::string cases[] = {
      "<!DOCTYPE svg><svg xmlns=\"http://www.w3.org/2000/svg\"/>",
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><g>",
      "<html/>",
  };
  for (const std::string& text : cases) {
    auto loaded = load_svg(text, SvgLimits{}, {});
    auto measured = measure_svg(text, SvgLimits{});
    ASSERT_FALSE(loaded) << text;
    ASSERT_FALSE(measured) << text;
    EXPECT_EQ(to_text(measured.error()), to_text(loaded.error())) << text;
  }
}

}  // namespace
}  // namespace tessaphon::svg
