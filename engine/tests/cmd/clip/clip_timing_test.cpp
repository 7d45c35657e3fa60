// Looping, sync points, grid quantize, clip gain and placing audio files as clips.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/clip/clip_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::clip_with_id;
using testing::playlist_ids;
using testing::track_ok;

// (start, length) of each clip on the track's active playlist.
std::vector<std::pair<std::int64_t, std::int64_t>> loop_spans(const Engine& engine, std::uint64_t track) {
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;
  for (const auto id : playlist_ids(engine, track)) spans.emplace_back(clip_with_id(engine, id).start, clip_with_id(engine, id).length);
  return spans;
}

TEST(ClipLoop, CountLengthAndFillDecideTheCopies) {
  using Spans = std::vector<std::pair<std::int64_t, std::int64_t>>;
  struct Case {
    Json params;
    std::uint64_t loops;
    Spans spans;  // of track Gtr afterwards
  };
  const Case cases[] = {
      {{{"clip", 103}, {"count", 1}}, 0, {{0, 1000}, {2000, 1000}, {5000, 500}}},
      {{{"clip", 103}}, 3, {{0, 1000}, {2000, 1000}, {5000, 500}, {5500, 500}, {6000, 500}, {6500, 500}}},
      {{{"clip", 103}, {"count", 2.5}}, 2, {{0, 1000}, {2000, 1000}, {5000, 500}, {5500, 500}, {6000, 500}}},
      {{{"clip", 103}, {"count", -3}}, 0, {{0, 1000}, {2000, 1000}, {5000, 500}}},
      {{{"clip", 103}, {"length", 1200}}, 2, {{0, 1000}, {2000, 1000}, {5000, 500}, {5500, 500}, {6000, 200}}},
      {{{"clip", 103}, {"length", 400}}, 0, {{0, 1000}, {2000, 1000}, {5000, 500}}},
      // fill wins: up to the next clip, the last copy cut short
      {{{"clip", 101}, {"fill", true}, {"length", 99999}, {"count", 9}}, 1, {{0, 1000}, {1000, 1000}, {2000, 1000}, {5000, 500}}},
      {{{"clip", 102}, {"fill", true}}, 2, {{0, 1000}, {2000, 1000}, {3000, 1000}, {4000, 1000}, {5000, 500}}},
      // the last clip of the session ends last: nothing to fill
      {{{"clip", 103}, {"fill", true}}, 0, {{0, 1000}, {2000, 1000}, {5000, 500}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    Engine engine = testing::clip_engine();
    EXPECT_EQ(track_ok(engine, "clip.loop", c.params), (Json{{"loops", c.loops}}));
    EXPECT_EQ(loop_spans(engine, 1), c.spans);
  }
}

TEST(ClipLoop, CopiesShareTheLoopIdAndAShortLastCopyKeepsItsFadesAndSyncInside) {
  Engine engine = testing::clip_engine();
  tssn::Clip& bass = engine.session_mut().tracks[1].playlists[0].clips.mut()[0];
  bass.sync_point = 3000;
  bass.fade_in.len = 2500;
  bass.fade_out.len = 100;
  // Filling "Bass" reaches the session end at 5500: one full copy and one of 1500.
  EXPECT_EQ(track_ok(engine, "clip.loop", {{"clip", 201}, {"fill", true}}), (Json{{"loops", 1}}));
  const auto ids = playlist_ids(engine, 2);
  ASSERT_EQ(ids.size(), 2u);
  const tssn::Clip& last = clip_with_id(engine, ids[1]);
  EXPECT_EQ(last.start, 4000);
  EXPECT_EQ(last.length, 1500);
  EXPECT_EQ(last.sync_point, 0);
  EXPECT_EQ(last.fade_in.len, 1500);
  EXPECT_EQ(last.fade_out.len, 100);
  EXPECT_EQ(last.loop_id, 1000u);
  EXPECT_EQ(clip_with_id(engine, 201).loop_id, 1000u);

  // A clip that already loops keeps its id for the new copies.
  engine.session_mut().tracks[0].playlists[0].clips.mut()[0].loop_id = 55;
  track_ok(engine, "clip.loop", {{"clip", 101}, {"count", 2}});
  EXPECT_EQ(clip_with_id(engine, playlist_ids(engine, 1)[1]).loop_id, 55u);
}

TEST(ClipSync, SyncPointsAreHeldInsideTheClipAndRemovedOnlyWhereSet) {
  Engine engine = testing::clip_engine();
  track_ok(engine, "clip.identify_sync_point", {{"clip", 102}, {"at", 9000}});
  EXPECT_EQ(clip_with_id(engine, 102).sync_point, 1000);
  track_ok(engine, "clip.identify_sync_point", {{"clip", 102}, {"at", 2300}});
  EXPECT_EQ(clip_with_id(engine, 102).sync_point, 300);
  engine.session_mut().edit.selection = {1500, 1600};
  track_ok(engine, "clip.identify_sync_point", {{"clip", 102}});
  EXPECT_EQ(clip_with_id(engine, 102).sync_point, 0);
  track_ok(engine, "clip.identify_sync_point", {{"clip", 103}, {"at", 5100}});

  const auto revision = engine.revision();
  EXPECT_EQ(track_ok(engine, "clip.remove_sync_point", {{"clips", {101, 102}}}), (Json{{"clips", 0}}));
  EXPECT_EQ(engine.revision(), revision);
  EXPECT_EQ(track_ok(engine, "clip.remove_sync_point", {{"clips", {101, 103}}}), (Json{{"clips", 1}}));
  EXPECT_EQ(clip_with_id(engine, 103).sync_point, 0);
}

TEST(ClipSync, QuantizeMovesEachClipByItsOwnShiftToTheGrid) {
  Engine engine = testing::clip_engine();
  // A sixteenth at 120 BPM and 48 kHz is 6000 samples.
  auto& clips = engine.session_mut().tracks[0].playlists[0].clips.mut();
  clips[1].start = 6100;
  clips[1].sync_point = 700;  // anchor 6800 snaps to 6000
  clips[2].start = 11000;
  clips[2].sync_point = 500;  // on its end: the start 11000 snaps to 12000
  EXPECT_EQ(track_ok(engine, "clip.quantize_to_grid", {{"clips", {102, 103, 999}}}), (Json{{"clips", 2}}));
  EXPECT_EQ(clip_with_id(engine, 102).start, 5300);
  EXPECT_EQ(clip_with_id(engine, 103).start, 12000);
}

TEST(ClipGain, GainsAreSetChangedNudgedAndBypassedWithinRange) {
  struct Case {
    float before;
    Json params;
    float after;
  };
  const Case cases[] = {
      {0, {{"db", 50}}, 36},        {0, {{"db", -200}}, -144},          {-3, {{"db", 0}, {"delta_db", 6}}, 0},
      {35, {{"delta_db", 3}}, 36},  {-144, {{"delta_db", -1}}, -144},   {-3, {{"db", "x"}, {"delta_db", 2}}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    Engine engine = testing::clip_engine();
    engine.session_mut().tracks[0].playlists[0].clips.mut()[0].gain_db = c.before;
    Json params = c.params;
    params["clips"] = {101, 999};
    EXPECT_EQ(track_ok(engine, "clip.gain", params), (Json{{"clips", 2}}));
    EXPECT_EQ(clip_with_id(engine, 101).gain_db, c.after);
  }
  Engine engine = testing::clip_engine();
  track_ok(engine, "clip.gain_nudge_up", {{"clip", 101}});
  EXPECT_EQ(track_ok(engine, "clip.gain_nudge_up", {{"clip", 101}}), (Json{{"clips", 1}}));
  EXPECT_EQ(clip_with_id(engine, 101).gain_db, 2.0f);
  track_ok(engine, "clip.gain_nudge_down", {{"clip", 101}});
  EXPECT_EQ(clip_with_id(engine, 101).gain_db, 1.0f);

  engine.session_mut().tracks[0].playlists[0].clips.mut()[0].gain_env = {{0, -3.0f}, {500, 0.0f}};
  EXPECT_EQ(track_ok(engine, "clip.gain_bypass", {{"clips", {101, 999}}}), Json::object());
  EXPECT_EQ(clip_with_id(engine, 101).gain_db, 0.0f);
  EXPECT_TRUE(clip_with_id(engine, 101).gain_env.empty());
}

TEST(ClipGain, RenderingBakesTheGainIntoNewAudio) {
  Engine engine = testing::clip_engine();
  engine.session_mut().tracks[0].playlists[0].clips.mut()[0].gain_db = -6.0f;
  const auto sources = engine.session().sources.size();
  EXPECT_EQ(track_ok(engine, "clip.gain_render", {{"clips", {101, 301}}}), (Json{{"rendered", 1}}));
  EXPECT_EQ(engine.session().sources.size(), sources + 1);
  EXPECT_EQ(clip_with_id(engine, 101).gain_db, 0.0f);
  EXPECT_EQ(clip_with_id(engine, 101).content.source, engine.session().sources.back().id);
}

TEST(ClipPlace, AFileGoesOnANewTrackOfItsWidthOrOnTheNamedTrack) {
  struct Case {
    std::size_t channels;
    std::uint64_t frames;
    tssn::ChannelVariant variant;
    std::int64_t length;
  };
  const Case cases[] = {{1, 100, tssn::ChannelVariant::Mono, 100},
                        {2, 100, tssn::ChannelVariant::Stereo, 100},
                        {6, 0, tssn::ChannelVariant::Stereo, 1}};
  for (const auto& c : cases) {
    auto scene = testing::clip_scene();
    const auto file = testing::add_tone_source(scene.session, "Take", c.channels, 100);
    for (auto& source : scene.session.sources) {
      if (source.id == file) source.frames = c.frames;
    }
    Engine engine = engine_new(std::move(scene.session));
    const Json placed = track_ok(engine, "clip.place_source", {{"source", file}, {"at", -500}});
    const tssn::Track& track = testing::track_with_id(engine.session(), placed["track"]);
    EXPECT_EQ(track.name, "Take");
    EXPECT_EQ(track.kind, tssn::TrackKind::Audio);
    EXPECT_EQ(track.format.variant, c.variant);
    const tssn::Clip& clip = clip_with_id(engine, placed["clip"]);
    EXPECT_EQ(clip.start, 0);
    EXPECT_EQ(clip.length, c.length);
    EXPECT_EQ(clip.name, "Take");
  }
  Engine engine = testing::clip_engine();
  const auto tone = engine.session().sources.front().id;
  const Json first = track_ok(engine, "clip.place_source", {{"source", tone}, {"track", 2}, {"at", 10000}});
  const Json second = track_ok(engine, "clip.place_source", {{"source", tone}, {"track", "bass"}, {"at", 60000}});
  EXPECT_NE(first["clip"], second["clip"]);
  EXPECT_EQ(playlist_ids(engine, 2).size(), 3u);
}

TEST(ClipPlace, ShuffleGoesToTheNearestBoundaryAndMovesLaterClips) {
  Engine engine = testing::clip_engine();
  engine.session_mut().edit.edit_mode = tssn::EditMode::Shuffle;
  const auto tone = engine.session().sources.front().id;
  const Json placed = track_ok(engine, "clip.place_source", {{"source", tone}, {"track", "Gtr"}, {"at", 2400}});
  EXPECT_EQ(clip_with_id(engine, placed["clip"]).start, 2000);
  EXPECT_EQ(clip_with_id(engine, 102).start, 50000);
  EXPECT_EQ(clip_with_id(engine, 103).start, 53000);
  const auto video = testing::add_test_track(engine.session_mut(), tssn::TrackKind::Audio, "Empty");
  const Json empty = track_ok(engine, "clip.place_source", {{"source", tone}, {"track", video}, {"at", 7777}});
  EXPECT_EQ(clip_with_id(engine, empty["clip"]).start, 0);
}

}  // namespace
}  // namespace tessaphon::engine
