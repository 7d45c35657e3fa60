#include <gtest/gtest.h>

#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "tessaphon/log/log.hpp"
#include "tessaphon/ui_contract/icon_set.hpp"
#include "tessaphon/ui_contract/svg_loader.hpp"

namespace tessaphon::ui_contract {
namespace {

constexpr IconStyle kStyles[] = {IconStyle::Lucide, IconStyle::Phosphor, IconStyle::Carbon,
                                 IconStyle::Tabler};

std::uint64_t coverage(const IconImage& image) {
  std::uint64_t sum = 0;
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) sum += image.rgba[i];
  return sum;
}

TEST(IconSet, FindsNamesExactly) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> index;
  };
  const Case cases[] = {{"adjustment_layer", 0},   {"marquee_rect", 140}, {"zoom_out", 280},
                        {"Zoom_out", std::nullopt}, {"zoom-out", std::nullopt}, {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(find_icon(c.name), c.index) << c.name;
  EXPECT_TRUE(is_directional(*find_icon("undo_2")));
  EXPECT_FALSE(is_directional(*find_icon("check")));
}

TEST(IconSet, NativeStrokeWidthsFollowTheArt) {
  struct Case {
    const char* name;
    IconStyle style;
    std::optional<float> width;
  };
  const Case cases[] = {
      {"adjustment_layer", IconStyle::Carbon, std::nullopt},  // carbon art, filled
      {"adjustment_layer", IconStyle::Lucide, 16.0f},         // no lucide art: the phosphor line art
      {"adjustment_layer", IconStyle::Phosphor, 16.0f},
      {"adjustments", IconStyle::Phosphor, std::nullopt},
      {"check", IconStyle::Lucide, 2.0f},
      {"check", IconStyle::Tabler, 2.0f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(native_stroke_width(*find_icon(c.name), c.style), c.width) << c.name;
  EXPECT_EQ(icon_svg_text(*find_icon("adjustment_layer"), IconStyle::Lucide),
            icon_svg_text(*find_icon("adjustment_layer"), IconStyle::Phosphor));
}

TEST(IconSet, RewritesDoubleQuotedStrokeWidths) {
  struct Case {
    const char* text;
    float factor;
    const char* expected;
  };
  const Case cases[] = {
      {R"(<g stroke-width="2">)", 0.5625f, R"(<g stroke-width="1.125">)"},
      {R"(<g stroke-width="2" x="1"><p stroke-width="1e1"/>)", 0.75f,
       R"(<g stroke-width="1.500" x="1"><p stroke-width="7.500"/>)"},
      {R"(<g stroke-width="1.5px">)", 2, R"(<g stroke-width="1.5px">)"},
      {R"(<g stroke-width='2'>)", 2, R"(<g stroke-width='2'>)"},
      {R"(<g style="stroke-width: 2">)", 2, R"(<g style="stroke-width: 2">)"},
      {R"(<g stroke-width="+2">)", 2, R"(<g stroke-width="4.000">)"},
      {R"(<g stroke-width="2)", 2, R"(<g stroke-width="4.000)"},
  };
  for (const Case& c : cases) EXPECT_EQ(rewrite_stroke_widths(c.text, c.factor), c.expected) << c.text;
}

TEST(IconSet, ParsesIconPackIds) {
  EXPECT_EQ(icon_pack_parse("vantor.lucide"), 0);
  EXPECT_EQ(icon_pack_parse("vantor.phosphor"), 1);
  EXPECT_EQ(icon_pack_parse("vantor.carbon"), 2);
  EXPECT_EQ(icon_pack_parse("vantor.tabler"), 3);
  EXPECT_EQ(icon_pack_parse("vantor.Lucide"), kNoIconStyle);
  EXPECT_EQ(icon_pack_parse(" vantor.lucide"), kNoIconStyle);
}

TEST(IconSet, EveryIconDrawsInEveryStyle) {
  for (std::uint32_t index = 0; index < 281; ++index) {
    for (IconStyle style : kStyles) {
      const IconImage image = render_icon(index, style, 32, false, 0, 1.5f);
      ASSERT_EQ(image.rgba.size(), 32u * 32u * 4u);
      EXPECT_GT(coverage(image), 0u) << icon_name(index) << " in " << icon_style_name(style);
      EXPECT_EQ(image.rgba[0], image.rgba[3]);
    }
  }
}

TEST(IconSet, MirroringFlipsLeftToRight) {
  const std::uint32_t arrow = *find_icon("arrow_left_fixed");
  const IconImage plain = render_icon(arrow, IconStyle::Lucide, 32, false, 0, 2);
  const IconImage mirrored = render_icon(arrow, IconStyle::Lucide, 32, true, 0, 2);
  auto left_half = [](const IconImage& image) {
    std::uint64_t sum = 0;
    for (std::uint32_t y = 0; y < 32; ++y)
      for (std::uint32_t x = 0; x < 16; ++x) sum += image.rgba[(y * 32 + x) * 4 + 3];
    return sum;
  };
  ASSERT_GT(left_half(plain), left_half(mirrored) + 1000);  // the arrow head is on the left
  for (std::uint32_t y = 0; y < 32; ++y)
    for (std::uint32_t x = 0; x < 32; ++x)
      // Anti-aliasing samples a flipped edge at slightly different places.
      ASSERT_NEAR(plain.rgba[(y * 32 + x) * 4 + 3], mirrored.rgba[(y * 32 + 31 - x) * 4 + 3], 12)
          << x << "," << y;
}

TEST(IconSet, StrokeWeightIsRedrawnNotScaled) {
  const std::uint32_t check = *find_icon("check");
  const auto thin = coverage(render_icon(check, IconStyle::Lucide, 32, false, 0, 1));
  const auto thick = coverage(render_icon(check, IconStyle::Lucide, 32, false, 0, 3));
  EXPECT_GT(thick, thin * 2);
  // Filled art ignores the weight.
  const std::uint32_t layers = *find_icon("adjustment_layer");
  EXPECT_EQ(render_icon(layers, IconStyle::Carbon, 32, false, 0, 1).rgba,
            render_icon(layers, IconStyle::Carbon, 32, false, 0, 3).rgba);
  EXPECT_EQ(coverage(render_icon(check, IconStyle::Lucide, 32, false, 1, 2)), 0u);
}

class CapturingLogger final : public log::Logger {
 public:
  bool enabled(log::Level, std::string_view) const override { return true; }
  void log(const log::Record& record) override {
    std::lock_guard lock(mutex);
    lines.push_back(std::string(record.target) + " " + fmt::vformat(record.format, record.args));
  }
  void flush() override {}
  std::mutex mutex;
  std::vector<std::string> lines;
};

TEST(IconSet, ABrokenIconIsTransparentWithOneLogLine) {
  static CapturingLogger logger;
  ASSERT_TRUE(log::set_logger(&logger));
  log::set_max_level(log::LevelFilter::Trace);
  const IconImage image = render_icon(*find_icon("check"), IconStyle::Tabler, 4097, false, 0, 2);
  EXPECT_EQ(image.size, 4097u);
  EXPECT_EQ(coverage(image), 0u);
  std::lock_guard lock(logger.mutex);
  ASSERT_EQ(logger.lines.size(), 1u);
  EXPECT_EQ(logger.lines[0],
            "vantor_ui_contract::primitives::svg_set icon check in tabler: the target pixmap needs "
            "about 65 MiB, over the 64 MiB limit");
}

TEST(SvgLoader, RefusesCompressedDataAndNamesTheLimit) {
  EXPECT_EQ(load_svg_tree("\x1f\x8b", std::nullopt).error(), "compressed SVG");
  EXPECT_EQ(load_svg_tree(std::string(1048577, ' '), std::nullopt).error(),
            "the SVG is larger than the 1048576 byte limit");
  auto styled = load_svg_tree(R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8"/></svg>)",
                              "rect { fill: url(#x) }");
  EXPECT_TRUE(styled);
}

}  // namespace
}  // namespace tessaphon::ui_contract
