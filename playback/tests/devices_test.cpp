#include "tessaphon/playback/devices.hpp"

#include <gtest/gtest.h>

#include "tessaphon/audio_io/testing/alsa_test_config.hpp"
#include "tessaphon/log/capture.hpp"
#include "tessaphon/playback/output_device.hpp"

namespace tessaphon::playback {
namespace {

using audio_io::ConfigRange;
using audio_io::SampleFormat;

ConfigRange range(SampleFormat format, std::uint16_t channels, std::uint32_t min_rate = 44100,
                  std::uint32_t max_rate = 192000, std::optional<audio_io::BufferRange> buffer = std::nullopt) {
  return ConfigRange{buffer, min_rate, max_rate, channels, format};
}

bool warned(log::CaptureLogger* logger, std::string_view text) {
  for (const auto& r : logger->records())
    if (r.target == "tessaphon_playback::devices" && r.message == text) return true;
  return false;
}

TEST(AudioHost, NamesAlsaInAnyCaseAndWarnsForAnythingElse) {
  struct Case {
    const char* system;
    bool warns;
  };
  const Case cases[] = {{"alsa", false}, {"ALSA", false}, {"AlSa", false}, {"alsa ", true}, {"jack", true}};
  log::CaptureLogger* logger = log::capture_logger();
  for (const Case& c : cases) {
    logger->clear();
    AudioConfig config;
    config.system = c.system;
    EXPECT_EQ(audio_host_for(config).name, "ALSA");
    EXPECT_EQ(warned(logger, std::string("audio system `") + c.system + "` is not available; using the default"), c.warns)
        << c.system;
  }
}

TEST(FindAudioDevice, MatchesNamesExactlyAndOnlyInTheirDirection) {
  const std::vector<audio_io::Device> devices{
      {.pcm = "hw:0", .description = "Speakers\nAnalog", .can_play = true, .can_record = false},
      {.pcm = "hw:1", .description = "Mic", .can_play = false, .can_record = true},
      {.pcm = "both", .description = std::nullopt, .can_play = true, .can_record = true},
  };
  const audio_io::Device fallback{.pcm = "default", .description = {}, .can_play = true, .can_record = true};
  struct Case {
    std::optional<std::string> name;
    bool output;
    const char* pcm;
    bool warns;
  };
  const Case cases[] = {
      {"Speakers", true, "hw:0", false},
      {"speakers", true, "default", true},  // letter case matters
      {"Mic", true, "default", true},       // a capture-only device is never an output
      {"Mic", false, "hw:1", false},
      {"both", false, "both", false},       // no description: the PCM is its name
      {std::nullopt, true, "default", false},
      {"hw:0,0' file /tmp/x", true, "default", true},  // outside text never becomes a PCM
  };
  log::CaptureLogger* logger = log::capture_logger();
  for (const Case& c : cases) {
    logger->clear();
    const auto found = find_audio_device_in(devices, fallback, c.name, c.output);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->pcm, c.pcm) << c.name.value_or("(none)");
    EXPECT_EQ(warned(logger, "audio device `" + c.name.value_or("") + "` is not available; using the default"), c.warns)
        << c.name.value_or("(none)");
  }
  EXPECT_EQ(find_audio_device_in(std::nullopt, fallback, "Speakers", true)->pcm, "default");  // listing failed
}

TEST(ChooseStreamConfig, PrefersExactChannelsThenRankThenNearness) {
  struct Case {
    const char* what;
    std::vector<ConfigRange> ranges;
    std::uint32_t rate;
    std::uint16_t channels;
    std::optional<std::pair<SampleFormat, std::uint16_t>> chosen;
  };
  const std::vector<Case> cases{
      {"float beats i16 at the same channels", {range(SampleFormat::I16, 2, 44100, 48000), range(SampleFormat::F32, 2)}, 48000, 2,
       std::pair{SampleFormat::F32, 2}},
      {"exact channels beat a better format", {range(SampleFormat::F32, 8), range(SampleFormat::I16, 2)}, 48000, 2,
       std::pair{SampleFormat::I16, 2}},
      {"equal distance: more channels", {range(SampleFormat::I16, 4), range(SampleFormat::I16, 8)}, 48000, 6,
       std::pair{SampleFormat::I16, 8}},
      {"rate outside every range", {range(SampleFormat::F32, 2, 44100, 48000)}, 22050, 2, std::nullopt},
      {"unusable formats are never chosen", {range(SampleFormat::U8, 2), range(SampleFormat::I24, 2)}, 48000, 2,
       std::nullopt},
      {"full tie: the earlier range", {range(SampleFormat::I32, 3), range(SampleFormat::I32, 5)}, 48000, 4,
       std::pair{SampleFormat::I32, 5}},
  };
  for (const Case& c : cases) {
    const auto got = choose_stream_config(c.ranges, c.rate, c.channels);
    ASSERT_EQ(got.has_value(), c.chosen.has_value()) << c.what;
    if (!got) continue;
    EXPECT_EQ(got->format, c.chosen->first) << c.what;
    EXPECT_EQ(got->channels, c.chosen->second) << c.what;
    EXPECT_EQ(got->sample_rate, c.rate) << c.what;
  }
}

TEST(ChooseOutputFormat, ScansStoredRateThenSessionRateThenTheDefault) {
  const audio_io::DefaultConfig float_default{2, 44100, SampleFormat::F32, std::nullopt};
  const audio_io::DefaultConfig u8_default{2, 48000, SampleFormat::U8, std::nullopt};
  struct Case {
    const char* what;
    std::vector<ConfigRange> ranges;
    audio_io::DefaultConfig def;
    std::uint32_t rate;
    std::uint16_t channels;
    std::optional<std::uint32_t> stored;
    std::expected<OutputFormatChoice, std::string> chosen;
  };
  const std::vector<Case> cases{
      {"a stored rate the device takes wins", {range(SampleFormat::F32, 2, 44100, 96000)}, float_default, 48000, 2,
       96000, OutputFormatChoice{96000, 2, SampleFormat::F32, std::nullopt}},
      {"a stored rate it lacks falls back to the session's", {range(SampleFormat::F32, 2, 44100, 48000)}, float_default,
       48000, 2, 192000, OutputFormatChoice{48000, 2, SampleFormat::F32, std::nullopt}},
      {"float over i16 for stereo", {range(SampleFormat::I16, 2), range(SampleFormat::F32, 2)}, float_default, 48000, 2,
       std::nullopt, OutputFormatChoice{48000, 2, SampleFormat::F32, std::nullopt}},
      {"ten channels get the 8-channel i32 range", {range(SampleFormat::I16, 2), range(SampleFormat::I32, 8)},
       float_default, 48000, 10, std::nullopt, OutputFormatChoice{48000, 8, SampleFormat::I32, std::nullopt}},
      {"stereo never scans past 2 channels, the default may", {range(SampleFormat::F32, 6)},
       audio_io::DefaultConfig{6, 44100, SampleFormat::F32, std::nullopt}, 48000, 2, std::nullopt,
       OutputFormatChoice{44100, 6, SampleFormat::F32, std::nullopt}},
      {"nothing usable", {range(SampleFormat::U8, 2), range(SampleFormat::I24, 2)}, u8_default, 48000, 2, std::nullopt,
       std::unexpected(std::string("unsupported device sample format U8"))},
  };
  for (const Case& c : cases)
    EXPECT_EQ(choose_output_format(c.ranges, c.def, c.rate, c.channels, c.stored), c.chosen) << c.what;
  EXPECT_EQ(choose_output_format({}, std::unexpected(std::string("device busy")), 48000, 2, std::nullopt),
            std::unexpected(std::string("device busy")));
}

TEST(BufferRequest, FitsTheRangeOrSixteenTo8192WhenUnknown) {
  struct Case {
    std::optional<audio_io::BufferRange> range;
    std::uint32_t frames;
    bool fits;
  };
  const Case cases[] = {
      {std::nullopt, 8192, true}, {std::nullopt, 8193, false}, {std::nullopt, 15, false}, {std::nullopt, 16, true},
      {audio_io::BufferRange{64, 1024}, 1024, true}, {audio_io::BufferRange{64, 1024}, 2048, false},
  };
  for (const Case& c : cases) EXPECT_EQ(buffer_request_fits(c.range, c.frames), c.fits) << c.frames;
}

TEST(DescribeAudioDevice, SummarisesTheUsableRanges) {
  const std::vector<ConfigRange> ranges{
      range(SampleFormat::F32, 2, 44100, 48000, audio_io::BufferRange{64, 2048}),
      range(SampleFormat::I16, 4, 96000, 96000, audio_io::BufferRange{32, 1024}),
      range(SampleFormat::U8, 16, 8000, 192000, audio_io::BufferRange{1, 99999}),
  };
  const AudioDeviceInfo info = describe_audio_device("Card", ranges, std::string("Card"));
  EXPECT_EQ(info.sample_rates, (std::vector<std::uint32_t>{44100, 48000, 96000}));
  EXPECT_EQ(info.max_channel_count, 4);
  EXPECT_EQ(info.buffer_min, 32u);
  EXPECT_EQ(info.buffer_max, 2048u);
  EXPECT_TRUE(info.is_default);
  const AudioDeviceInfo u8_only = describe_audio_device("Old", {{range(SampleFormat::U8, 2)}}, std::nullopt);
  EXPECT_EQ(u8_only.max_channel_count, 0);
  EXPECT_TRUE(u8_only.sample_rates.empty());
  EXPECT_FALSE(u8_only.buffer_min.has_value());
  EXPECT_FALSE(u8_only.is_default);
}

TEST(ListAudioHosts, ListsTheConfiguredDevicesAndMarksTheDefault) {
  audio_io::testing::alsa_test_config();
  const std::vector<AudioHostInfo> hosts = list_audio_hosts();
  ASSERT_EQ(hosts.size(), 1u);
  EXPECT_EQ(hosts[0].name, "ALSA");
  EXPECT_TRUE(hosts[0].is_default);
  const auto& outputs = hosts[0].outputs;
  const auto quiet = std::ranges::find(outputs, "Quiet Out", &AudioDeviceInfo::name);
  ASSERT_NE(quiet, outputs.end());
  EXPECT_EQ(quiet->max_channel_count, 64);
  EXPECT_EQ(quiet->sample_rates.size(), 6u);
  const auto def = std::ranges::find(outputs, "Silent Default", &AudioDeviceInfo::name);
  ASSERT_NE(def, outputs.end());
  EXPECT_TRUE(def->is_default);
  EXPECT_FALSE(quiet->is_default);
  // A device whose configurations cannot be read is left out.
  EXPECT_EQ(std::ranges::find(outputs, "Broken Card", &AudioDeviceInfo::name), outputs.end());
}

TEST(BufferNote, WordsEachCase) {
  using namespace buffer_note;
  struct Case {
    BufferNote note;
    const char* text;
  };
  const Case cases[] = {
      {Allowed{512, 256, 256}, "The device runs only at 256 samples."},
      {Allowed{512, 64, 4096}, "The device allows 64\u20134096 samples; it runs at its default buffer, 512 samples."},
      {Allowed{std::nullopt, 64, 4096}, "The device allows 64\u20134096 samples; it runs at its default buffer."},
      {Differs{128, 1024}, "The device runs at 1024 samples, not 128."},
      {Refused{1024, 100}, "The device did not take 100 samples; it runs at its default buffer, 1024 samples."},
      {Refused{std::nullopt, 100}, "The device did not take 100 samples; it runs at its default buffer."},
  };
  for (const Case& c : cases) EXPECT_EQ(buffer_note_text(c.note), c.text);
}

}  // namespace
}  // namespace tessaphon::playback
