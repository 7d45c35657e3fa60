#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/automation_text.hpp"

namespace tessaphon::engine {
namespace {

// 120 BPM at 48 kHz: 24,000 samples are one quarter note of 960 ticks.
tssn::Clip merge_source_clip(std::int64_t start, std::int64_t length) {
  auto clip = testing::midi_clip(90, start, length);
  clip.content.sequence.notes.push_back({});
  clip.content.sequence.notes.back().start = 0;
  clip.content.sequence.notes.back().pitch = 64;
  return clip;
}

// A MIDI track holding clip 10 at 0..48000 and clip 11 at `neighbour`.
Engine merge_engine(std::int64_t neighbour) {
  auto session = tssn::new_session();
  session.tracks = {testing::track(1, {testing::midi_clip(10, 0, 48000), testing::midi_clip(11, neighbour, 1000)},
                                   tssn::TrackKind::Midi)};
  session.next_id = 100;
  Engine engine = engine_new(session);
  engine.clipboard.clips = {{merge_source_clip(24000, 48000), testing::audio_clip(91, 100000, 100)}};
  engine.clipboard.length = 100100;
  return engine;
}

TEST(SpecialPaste, MergeMidiJoinsNotesAndLengthensUpToTheNextClip) {
  Engine engine = merge_engine(60000);
  EXPECT_EQ(testing::track_ok(engine, "edit.paste_merge_midi", {{"tracks", {1}}, {"at", -500}}),
            (Json{{"merged", 1}, {"placed", 1}}));
  const auto& merged = testing::clip_at(engine.session(), 0, 0);
  EXPECT_EQ(merged.length, 60000);
  ASSERT_EQ(merged.content.sequence.notes.size(), 1u);
  EXPECT_EQ(merged.content.sequence.notes[0].start, 960);
  EXPECT_EQ(testing::clip_layout(engine.session()),
            (testing::ClipLayout{{10, 0, 60000}, {11, 60000, 1000}, {100, 100000, 100}}));
  testing::track_ok(engine, "edit.undo");
  EXPECT_EQ(engine.session(), merge_engine(60000).session());
}

TEST(SpecialPaste, MergeMidiNeverShortensAClipAnOverlappingNeighbourStartsIn) {
  Engine engine = merge_engine(40000);
  testing::track_ok(engine, "edit.paste_merge_midi", {{"tracks", {1}}, {"at", 0}});
  EXPECT_EQ(testing::clip_at(engine.session(), 0, 0).length, 48000);
}

TEST(SpecialPaste, MergeMidiAtAClipsEndPlacesTheCopy) {
  Engine engine = merge_engine(200000);
  EXPECT_EQ(testing::track_ok(engine, "edit.paste_merge_midi", {{"tracks", {1}}, {"at", 24000}}),
            (Json{{"merged", 0}, {"placed", 2}}));
}

TEST(SpecialPaste, MergeMarkersSkipsThoseAlreadyThere) {
  auto session = tssn::new_session();
  Engine engine = engine_new(session);
  tssn::MemoryLocation marker;
  marker.name = "Verse";
  marker.start = 10;
  marker.end = 30;
  marker.ruler = 3;
  marker.comments = "take two";
  engine.clipboard.markers = {marker, marker};
  EXPECT_EQ(testing::track_ok(engine, "edit.paste_merge_markers", {{"at", 1000}}), (Json{{"added", 1}}));
  EXPECT_EQ(testing::track_ok(engine, "edit.paste_merge_markers", {{"at", 1000}}), (Json{{"added", 0}}));
  ASSERT_EQ(engine.session().markers.size(), 1u);
  const auto& added = engine.session().markers[0];
  EXPECT_EQ(std::tie(added.start, added.end, added.ruler, added.comments),
            std::make_tuple(std::int64_t{1010}, std::int64_t{1030}, std::uint8_t{3}, std::string("take two")));
}

TEST(SpecialPaste, AutomationIsRescaledToTheDestinationRange) {
  struct Case {
    const char* param;  // null: the lane the track shows
    std::string view;
    std::string lane;
    float low, high;
  };
  const Case cases[] = {
      {"pan", "", "pan", -1.0f, 1.0f},
      {nullptr, "", "volume", -144.0f, 12.0f},
      {nullptr, "pan", "pan", -1.0f, 1.0f},
      {"plugin:0:cutoff", "", "plugin:0:cutoff", -144.0f, 12.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lane);
    auto session = tssn::new_session();
    auto shown = testing::track(1);
    shown.view = c.view;
    session.tracks = {shown};
    Engine engine = engine_new(session);
    tssn::AutomationLane copied;
    copied.points = {{0, -144.0f}, {50, 12.0f}};
    engine.clipboard.automation = {{copied}};
    engine.clipboard.length = 100;
    Json params{{"tracks", {1}}, {"at", 200}};
    if (c.param != nullptr) params["param"] = c.param;
    EXPECT_EQ(testing::track_ok(engine, "edit.paste_to_current_automation", params), (Json{{"points", 2}}));
    const auto* lane = tssn::find_automation_lane(engine.session().tracks[0], *tssn::parse_auto_param(c.lane));
    ASSERT_NE(lane, nullptr);
    ASSERT_EQ(lane->points.size(), 2u);
    EXPECT_EQ(lane->points[0].at, 200);
    EXPECT_FLOAT_EQ(lane->points[0].value, c.low);
    EXPECT_FLOAT_EQ(lane->points[1].value, c.high);
  }
}

}  // namespace
}  // namespace tessaphon::engine
