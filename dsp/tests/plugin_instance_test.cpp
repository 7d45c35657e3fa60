#include "tessaphon/dsp/plugins/plugin_instance.hpp"

#include <gtest/gtest.h>

namespace tessaphon::dsp {
namespace {

TEST(SampleSource, AnswersChannelsAndTheShortestLength) {
  const SampleSource source({{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f}}, 44100.0f);
  EXPECT_EQ(source.sample_rate(), 44100.0f);
  EXPECT_EQ(source.channel_count(), 2u);
  EXPECT_EQ(source.frame_count(), 2u);
  ASSERT_TRUE(source.channel(1).has_value());
  EXPECT_EQ(source.channel(1)->size(), 2u);
  EXPECT_FALSE(source.channel(2).has_value());
  EXPECT_EQ(SampleSource({}, 48000.0f).frame_count(), 0u);
}

TEST(MidiPacking, StatusLowDataAbove) {
  EXPECT_EQ(pack_midi_message(0xB0, 64, 127), 0x7F40B0u);
  EXPECT_EQ(pack_midi_message(0xC0, 5, 0), 0x05C0u);
}

}  // namespace
}  // namespace tessaphon::dsp
