#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tessaphon/svg/svg_render.hpp"

namespace tessaphon::svg {
namespace {

std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(TESSAPHON_TEST_DATA) + "/hostile/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

constexpr std::uint64_t kIconLimit = 67108864;

// Draws a loaded fixture as an icon of `size` pixels over a 24-unit document.
std::string render_refusal(const SvgTree& tree, std::uint32_t width, std::uint32_t height) {
  const Transform fit = scale_transform(static_cast<float>(width) / tree.width(),
                                        static_cast<float>(height) / tree.height());
  auto drawn = render_guarded(tree, fit, width, height, 0, kIconLimit);
  return drawn ? std::string("drawn") : drawn.error().message;
}

TEST(SvgHostile, EachFileIsRefusedWithItsSentence) {
  struct Case {
    const char* file;
    const char* sentence;
    bool loosened = false;  // depth bounds raised so that the render guard meets the file
  };
  const Case cases[] = {
      {"entity_bomb.svg", "the SVG's entities expand to too much text"},
      {"entity_self_reference.svg", "the SVG's entities expand to too much text"},
      {"entity_markup.svg",
       "the SVG's document type declares an entity holding markup, which isn't supported"},
      {"doctype.svg", "invalid SVG: a document type declaration is not allowed"},
      {"attributes_4097.svg",
       "an element of the SVG has more than 4096 attributes, or its elements have too many in all"},
      {"attributes_in_all.svgz",
       "an element of the SVG has more than 4096 attributes, or its elements have too many in all"},
      {"nesting_33.svg", "the SVG's elements are nested more than 32 levels deep"},
      {"layer_nesting_201.svg", "the SVG's elements are nested more than 32 levels deep"},
      {"reference_cycle_chain.svg", "the SVG's elements are nested more than 32 levels deep"},
      {"gzip_bomb.svgz", "the SVG is larger than the 1048576 byte limit"},
      {"gzip_nested.svgz",
       "the compressed SVG holds another compressed file, not UTF-8 SVG text (106 decoded bytes)"},
      {"css_rules_10001.svgz", "the SVG's style sheet can't be checked: CSS exceeds the 10,000-rule limit"},
      {"css_unclosed_rule_with_url.svg", "the SVG's style sheet can't be checked: malformed CSS rule"},
      {"css_unsupported_selector_with_url.svg",
       "the SVG's style sheet can't be checked: unsupported CSS selector \"rect:hover\"; its rule is "
       "not applied"},
      {"selector_step_bomb.svg",
       "the SVG's style sheet can't be checked: the style sheet is too large for this many elements"},
      {"filter_morphology.svg",
       "the drawing's filters are too costly to render (a large morphology radius, convolution "
       "kernel or turbulence octave count, or patterns nested too deep)"},
      {"filter_65_primitives.svg", "a filter has too many primitives (limit 64)"},
      {"pattern_nesting_9.svg", "patterns are nested too deeply (limit 8)"},
      {"mask_chain_17.svg", "masks are chained too deeply (limit 16)"},
      {"clip_chain_17.svg", "clip-paths are chained or nested too deeply (limit 16)"},
      {"layer_nesting_201.svg", "layers are nested too deeply (limit 200)", true},
  };
  for (const Case& c : cases) {
    SvgLimits limits;
    if (c.loosened) limits.max_text_depth = limits.max_tree_depth = 1000;
    auto tree = load_svg(read_fixture(c.file), limits, {});
    const std::string outcome = tree ? render_refusal(*tree, 32, 32) : to_text(tree.error());
    EXPECT_EQ(outcome, c.sentence) << c.file;
  }
}

TEST(SvgHostile, GzipDamageIsReportedAsDamage) {
  auto tree = load_svg(read_fixture("gzip_damaged.svgz"), SvgLimits{}, {});
  ASSERT_FALSE(tree);
  EXPECT_TRUE(to_text(tree.error()).starts_with("the compressed SVG is damaged: ")) << to_text(tree.error());
}

TEST(SvgHostile, AMutualReferenceCycleLoadsAndDrawsWhatIsOutsideIt) {
  auto tree = load_svg(read_fixture("reference_cycle_pair.svg"), SvgLimits{}, {});
  ASSERT_TRUE(tree) << to_text(tree.error());
  auto drawn = render_guarded(*tree, scale_transform(1, 1), 24, 24, 0, kIconLimit);
  ASSERT_TRUE(drawn) << drawn.error().message;
  EXPECT_EQ(drawn->rgba[3], 255);                  // the 4 × 4 square in the corner
  EXPECT_EQ(drawn->rgba[(23 * 24 + 23) * 4 + 3], 0);  // nothing else
}

TEST(SvgHostile, TheTargetPixmapIsBoundedBeforeItIsMade) {
  auto tree = load_svg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"/>)",
                       SvgLimits{}, {});
  ASSERT_TRUE(tree);
  struct Case {
    std::uint32_t width, height;
    const char* outcome;
  };
  const Case cases[] = {
      {4097, 4096, "the target pixmap needs about 65 MiB, over the 64 MiB limit"},
      {4096, 4096, "drawn"},
      {0, 16, "the 0\u00d716 px target pixmap could not be allocated"},
      {0, 0, "the 0\u00d70 px target pixmap could not be allocated"},
  };
  for (const Case& c : cases) EXPECT_EQ(render_refusal(*tree, c.width, c.height), c.outcome) << c.width;
}

}  // namespace
}  // namespace tessaphon::svg
