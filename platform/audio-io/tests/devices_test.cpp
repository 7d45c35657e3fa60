#include <gtest/gtest.h>

#include <algorithm>

#include "tessaphon/audio_io/audio_io.hpp"
#include "tessaphon/audio_io/testing/alsa_test_config.hpp"

namespace tessaphon::audio_io {
namespace {

class AlsaDevices : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(testing::alsa_test_config().folder.empty()); }
};

TEST_F(AlsaDevices, ListsTheConfiguredPcmsWithTheirDescriptions) {
  const auto devices = list_devices(open_default_host());
  ASSERT_TRUE(devices.has_value()) << devices.error();
  const auto find = [&](std::string_view pcm) {
    return std::ranges::find(*devices, pcm, &Device::pcm);
  };
  ASSERT_NE(find("quiet"), devices->end());
  EXPECT_EQ(describe_device(*find("quiet")), "Quiet Out");
  ASSERT_NE(find("tofile"), devices->end());
  EXPECT_EQ(describe_device(*find("tofile")), "To File");
}

TEST(DeviceDescription, TakesTheFirstLineOrThePcm) {
  struct Case {
    std::optional<std::string> description;
    const char* shown;
  };
  const Case cases[] = {
      {"HDA Intel PCH, ALC\nFront speakers", "HDA Intel PCH, ALC"},
      {"Card\r\nsecond", "Card"},  // a carriage return before the line feed goes too
      {"Only line", "Only line"},
      {std::nullopt, "hw:CARD=X,DEV=0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe_device(Device{.pcm = "hw:CARD=X,DEV=0", .description = c.description}), c.shown);
}

TEST_F(AlsaDevices, ReportsRangesOfANullPcmCappedAt64Channels) {
  const auto ranges = supported_configs(Device{.pcm = "quiet", .description = {}}, true);
  ASSERT_TRUE(ranges.has_value()) << ranges.error();
  ASSERT_FALSE(ranges->empty());
  std::uint16_t most = 0;
  bool has_f32 = false, has_i16 = false;
  for (const ConfigRange& r : *ranges) {
    most = std::max(most, r.channels);
    has_f32 |= r.format == SampleFormat::F32;
    has_i16 |= r.format == SampleFormat::I16;
    EXPECT_LE(r.min_rate, 44100u);
    EXPECT_GE(r.max_rate, 192000u);
    ASSERT_TRUE(r.buffer.has_value());
  }
  EXPECT_EQ(most, kMaxChannels);
  EXPECT_TRUE(has_f32);
  EXPECT_TRUE(has_i16);
}

TEST_F(AlsaDevices, DefaultConfigurationIsStereoFloat) {
  const auto config = default_config(Device{.pcm = "default", .description = {}}, true);
  ASSERT_TRUE(config.has_value()) << config.error();
  EXPECT_EQ(config->channels, 2);
  EXPECT_EQ(config->format, SampleFormat::F32);
  EXPECT_EQ(config->sample_rate, 48000u);
}

TEST_F(AlsaDevices, AnUnknownPcmFailsWithATextNamingIt) {
  const auto ranges = supported_configs(Device{.pcm = "no_such_pcm", .description = {}}, true);
  ASSERT_FALSE(ranges.has_value());
  EXPECT_NE(ranges.error().find("no_such_pcm"), std::string::npos);
}

TEST(StreamConfigText, NamesChannelsRateAndBuffer) {
  EXPECT_EQ(debug_text(StreamConfig{2, 48000, 256}),
            "StreamConfig { channels: 2, sample_rate: 48000, buffer_size: Fixed(256) }");
  EXPECT_EQ(debug_text(StreamConfig{1, 44100, std::nullopt}),
            "StreamConfig { channels: 1, sample_rate: 44100, buffer_size: Default }");
}

}  // namespace
}  // namespace tessaphon::audio_io
