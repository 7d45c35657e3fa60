#include "tessaphon/engine/io/take_plan.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/core.h>

#include "scratch_folder.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;
namespace fs = std::filesystem;

TEST(TakePlan, ChannelMaps) {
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

TEST(TakePlan, TakePlansNeverReuseATake) {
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

TEST(TakePlan, TracksWhoseNamesMakeOneStemGetTakesOfTheirOwn) {
  testing::ScratchFolder scratch;
  auto session = tssn::new_session();
  session.tracks = {testing::track(1), testing::track(2), testing::track(3)};
  const char* names[] = {"Lead/Vox", "Lead:Vox", "Lead_Vox"};
  for (std::size_t i = 0; i < 3; ++i) {
    session.tracks[i].name = names[i];
    session.tracks[i].mixer.record_arm = true;
  }
  testing::write_text(scratch / "Audio Files" / "Lead_Vox_04.wav", "");
  const auto plans = record_take_plan(session, scratch.path(), 2, 3);
  ASSERT_TRUE(plans);
  ASSERT_EQ(plans->size(), 3u);
  EXPECT_EQ((*plans)[0].path, scratch / "Audio Files" / "Lead_Vox_03.wav");
  EXPECT_EQ((*plans)[1].path, scratch / "Audio Files" / "Lead_Vox_05.wav");  // 04 exists, 03 is the first track's
  EXPECT_EQ((*plans)[2].path, scratch / "Audio Files" / "Lead_Vox_06.wav");
}

}  // namespace
}  // namespace tessaphon::engine
