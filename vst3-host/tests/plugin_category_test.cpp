#include "tessaphon/vst3_host/plugin_category.hpp"
#include "tessaphon/vst3_host/registry.hpp"

#include <gtest/gtest.h>

#include <type_traits>

namespace tessaphon::vst3_host {
namespace {

TEST(PluginCategory, NamesRoundTrip) {
  for (int i = 0; i < 10; ++i) {
    const auto category = static_cast<PluginCategory>(i);
    EXPECT_EQ(plugin_category_from_text(to_text(category)), category);
  }
  EXPECT_EQ(to_text(PluginCategory::PitchShift), "PitchShift");
  EXPECT_EQ(plugin_category_from_text("eq"), std::nullopt);
  EXPECT_EQ(to_text(static_cast<PluginCategory>(200)), "Other");
}

TEST(PluginCategory, IsTheOneEveryDescriptorCarries) {
  static_assert(std::is_same_v<PluginCategory, dsp::PluginCategory>);
  const auto* compressor = dsp::builtin_descriptor("compressor");
  ASSERT_NE(compressor, nullptr);
  Vst3PluginInfo info;
  info.category = compressor->category;
  EXPECT_EQ(to_text(info.category), "Dynamics");
  EXPECT_EQ(to_text(dsp::builtin_descriptor("eq_7band")->category), "Eq");
}

}  // namespace
}  // namespace tessaphon::vst3_host
