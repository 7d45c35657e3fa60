#include "tessaphon/engine/io/recording_helpers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/core.h>

#include "scratch_folder.hpp"
#include "session_builder.hpp"
#include "tessaphon/engine/edit/auto_clip_names.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;
namespace fs = std::filesystem;

TEST(RecordingHelpers, ChannelMaps) {
  const tssn::ChannelFormat stereo{tssn::ChannelVariant::Stereo};
  const auto hw = [](const char* name) { return tssn::OutputTarget::to_hardware(name); };
  struct Case {
    tssn::OutputTarget input;
    tssn::ChannelFormat format;
    std::size_t inputs;
    std::vector<std::size_t> map;
  };
  const Case cases[] = {
      {hw("In 3-4"), stereo, 8, {2, 3}},
      {hw("In 3-4"), stereo, 3, {2, 0}},
      {hw("In +5"), {}, 8, {4}},
      {hw("In 0"), {}, 8, {0}},
      {hw("In x"), {}, 8, {0}},
      {hw("In +"), {}, 8, {0}},
      {hw("In 99999999999999999999999"), {}, 8, {0}},
      {hw("Mic 7"), {}, 8, {0}},
      {hw("In 2 left"), {}, 0, {0}},
      {tssn::OutputTarget::to_bus(4), stereo, 8, {0, 1}},
      {tssn::OutputTarget::none(), {}, 8, {kNoChannel}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(input_channel_map(c.input, c.format, c.inputs), c.map) << c.input.hardware;
}

TEST(RecordingHelpers, TakePlansNeverReuseATake) {
  testing::ScratchFolder scratch;
  auto session = tssn::new_session();
  session.tracks = {testing::track(1), testing::track(2),
                    testing::track(3, {}, tssn::TrackKind::Midi), testing::track(4)};
  session.tracks[0].name = "Vox";
  session.tracks[0].mixer.record_arm = true;
  session.tracks[0].mixer.input = tssn::OutputTarget::to_hardware("In 2");
  session.tracks[2].mixer.record_arm = true;  // MIDI: no take file
  session.tracks[3].mixer.record_arm = true;
  session.tracks[3].inactive = true;
  for (int n = 1; n <= 5; ++n)
    testing::write_text(scratch / "Audio Files" / fmt::format("Vox_{:02}.wav", n), "");
  const auto plans = record_take_plan(session, scratch.path(), 2, 1);
  ASSERT_TRUE(plans);
  EXPECT_THAT(*plans, ElementsAre(TakePlan{{1}, scratch / "Audio Files" / "Vox_06.wav", 1}));

  for (int n = 100; n < 1100; ++n)
    testing::write_text(scratch / "Audio Files" / fmt::format("Vox_{:02}.wav", n), "");
  const auto refused = record_take_plan(session, scratch.path(), 2, 100);
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error(), ::testing::HasSubstr("Vox_100.wav"));
  EXPECT_TRUE(record_take_plan(session, scratch.path(), 2, 1100));
}

TEST(RecordingHelpers, SelectionWalks) {
  const auto group = [](std::vector<std::uint64_t> members, bool active) {
    tssn::Group g;
    g.members = std::move(members);
    g.edit = true;
    g.active = active;
    return g;
  };
  const std::vector<tssn::Group> groups = {group({1, 2}, true), group({2, 5}, false),
                                           group({6, 1}, true)};
  EXPECT_THAT(expand_edit_groups(groups, {1}), ElementsAre(1, 2, 6, 1));
  EXPECT_TRUE(expand_edit_groups(groups, {5}).empty());

  const std::vector<tssn::Clip> clips = {testing::audio_clip(1, 0, 1),
                                         testing::audio_clip(12, 0, 1)};
  const std::map<std::string, double, std::less<>> values = {{"clip_fx.1.gain", 1.0},
                                                             {"clip_fx.1.eq", 2.0},
                                                             {"clip_fx.12.gain", 3.0},
                                                             {"clip_fx.2.gain", 4.0}};
  const auto effects = clip_effect_values(clips, values);
  using Entry = std::pair<std::string, double>;
  EXPECT_THAT(effects[0], ElementsAre(Entry{"clip_fx.1.eq", 2.0}, Entry{"clip_fx.1.gain", 1.0}));
  EXPECT_THAT(effects[1], ElementsAre(Entry{"clip_fx.12.gain", 3.0}));

  const tssn::TrackList tracks = {
      testing::track(1, {testing::audio_clip(1, 0, 1, 7), testing::midi_clip(2, 0, 1),
                         testing::audio_clip(3, 0, 1, 8)}),
      testing::track(2, {testing::audio_clip(4, 0, 1, 7)})};
  EXPECT_THAT(audio_clip_sources(tracks), ElementsAre(7, 8, 7));

  const std::vector<tssn::Range> ranges = {{0, 15}, {20, 30}, {40, 50}};
  const std::vector<std::int64_t> starts = {10, 25};
  const std::vector<std::int64_t> ends = {20, 45};
  EXPECT_THAT(free_boundaries(ranges, starts, ends), ElementsAre(0, 20, 50));

  EXPECT_EQ(largest_count({{5, 2}, {7, 3}, {9, 3}}), (std::pair<std::uint64_t, std::size_t>{9, 3}));
  EXPECT_EQ(largest_count({}), std::nullopt);
  EXPECT_EQ(aaf_record_label(std::nullopt, "urn:smpte:umid:1"), "(, urn:smpte:umid:1)");
  EXPECT_EQ(aaf_record_label("Main", "m"), "(Main, m)");
}

TEST(AutoClipNames, NameZerosNumberSuffix) {
  struct Case {
    tssn::AutoName rule;
    std::uint64_t index;
    const char* text;
  };
  const Case cases[] = {
      {{"Take", 1, 2, ""}, 0, "Take001"},
      {{"Take", 1, 2, ""}, 1, "Take002"},
      {{"Take", 10, 2, ""}, 0, "Take0010"},
      {{"Vox", 1, 0, " dry"}, 1, "Vox2 dry"},
      {{"", 3, 1, "x"}, 0, "03x"},
      {{"N", 18446744073709551615u, 0, ""}, 7, "N18446744073709551615"},
  };
  for (const auto& c : cases) EXPECT_EQ(auto_name_text(c.rule, c.index), c.text) << c.text;
}

}  // namespace
}  // namespace tessaphon::engine
