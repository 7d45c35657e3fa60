#include <gtest/gtest.h>

#include "tessaphon/engine/cmd/zodivovori/plugin_lookup.hpp"

namespace tessaphon::engine {
namespace {

TEST(PluginLookup, FindsBuiltinsByTheirExactId) {
  for (const auto& descriptor : dsp::builtin_descriptors()) {
    EXPECT_EQ(find_plugin_descriptor(descriptor.id), &descriptor) << descriptor.id;
  }
  EXPECT_EQ(find_plugin_descriptor("Compressor"), nullptr);
  EXPECT_EQ(find_plugin_descriptor("compressor "), nullptr);
  EXPECT_EQ(find_plugin_descriptor(""), nullptr);
}

TEST(PluginLookup, BuiltinInsertsStartWithEveryParameterAtItsDefault) {
  for (const auto& descriptor : dsp::builtin_descriptors()) {
    const tssn::Insert insert = builtin_insert_with_defaults(descriptor.id);
    EXPECT_EQ(insert.plugin, descriptor.id);
    EXPECT_EQ(insert.preset, "<factory default>");
    EXPECT_TRUE(insert.active);
    ASSERT_EQ(insert.params.size(), descriptor.params.size()) << descriptor.id;
    for (const auto& param : descriptor.params) EXPECT_EQ(insert.params.at(std::string(param.id)), param.default_value);
  }
  const tssn::Insert hosted = builtin_insert_with_defaults("clap:org.example.delay");
  EXPECT_EQ(hosted.plugin, "clap:org.example.delay");
  EXPECT_TRUE(hosted.params.empty());
}

}  // namespace
}  // namespace tessaphon::engine
