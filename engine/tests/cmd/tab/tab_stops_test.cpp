#include "tessaphon/engine/cmd/tab/tab_stops.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;

// 48 kHz; one selected track with clips at 0..48000 and 96000..144000.
tssn::Session two_clips() {
  auto session = tssn::new_session();
  session.tracks = {testing::track(1, {testing::audio_clip(10, 0, 48000), testing::audio_clip(11, 96000, 48000)}),
                    testing::track(2, {testing::audio_clip(20, 60000, 100)})};
  session.edit.selected_tracks = {1};
  return session;
}

// A detector that reports fixed transients and counts its calls.
struct FakeDetector {
  std::vector<std::int64_t> transients;
  int calls = 0;
  TransientDetector detector() {
    return [this](const tssn::Session&, std::uint64_t, std::int64_t start, std::int64_t end, float) {
      ++calls;
      std::vector<std::int64_t> found;
      for (const auto t : transients) {
        if (t >= start && t < end) found.push_back(t);
      }
      return found;
    };
  }
};

TEST(TabStops, ClipEdgesAndSyncPoints) {
  auto session = two_clips();
  struct Case {
    bool back;
    std::int64_t from;
    std::optional<std::int64_t> stop;
  };
  const Case cases[] = {
      {false, 10000, 48000}, {true, 10000, 0},      {false, 48000, 96000},  // an edge equal to `from` never counts
      {true, 48000, 0},      {false, 144000, std::nullopt}, {true, 0, std::nullopt},
      {false, -5, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(find_tab_stop(session, c.back, c.from), c.stop) << c.back << " " << c.from;

  session.tracks[0].playlists[0].clips[1].sync_point = 12000;
  EXPECT_EQ(find_tab_stop(session, false, 96000), 108000);
  for (const std::int64_t offset : {0, 48000}) {
    session.tracks[0].playlists[0].clips[1].sync_point = offset;
    EXPECT_EQ(find_tab_stop(session, false, 96000), 144000) << offset;
  }
  session.edit.selected_tracks.clear();
  EXPECT_EQ(find_tab_stop(session, false, 0), std::nullopt);
}

TEST(TabStops, NoteEdgesCountOnlyWithTabToTransient) {
  auto session = two_clips();
  auto clip = testing::midi_clip(12, 0, 48000);
  clip.content.sequence.notes = {midi::Note{60, 100, 64, 0, 960, 480},    // 24000 .. 36000 at 120 BPM
                                 midi::Note{62, 100, 64, 0, 3000, 960}};  // starts at the clip's end
  session.tracks[0].playlists[0].clips[0] = clip;
  EXPECT_EQ(find_tab_stop(session, false, 0), 48000);
  session.edit.tab_to_transient = true;
  FakeDetector none;
  EXPECT_EQ(find_tab_stop(session, false, 0, none.detector()), 24000);
  EXPECT_EQ(find_tab_stop(session, false, 24000, none.detector()), 36000);
  EXPECT_EQ(find_tab_stop(session, true, 47000, none.detector()), 36000);
}

TEST(TabStops, TransientsNearAnEdgeAreNotStops) {
  clear_transient_memo();
  auto session = two_clips();
  FakeDetector fake{{96000 + 480, 96000 + 528, 1000}};  // 10 ms and 11 ms after a clip start; 1000 in clip 10
  EXPECT_EQ(find_tab_stop(session, false, 50000, fake.detector()), 96000);  // option off: no analysis
  EXPECT_EQ(fake.calls, 0);

  session.edit.tab_to_transient = true;
  EXPECT_EQ(find_tab_stop(session, false, 96000, fake.detector()), 96528);
  EXPECT_EQ(find_tab_stop(session, false, 0, fake.detector()), 1000);
  EXPECT_EQ(find_tab_stop(session, true, 2000, fake.detector()), 1000);
}

TEST(TabStops, AnalysesAreRememberedUpToSixtyFour) {
  clear_transient_memo();
  auto session = two_clips();
  session.edit.tab_to_transient = true;
  FakeDetector fake{{}};
  find_tab_stop(session, false, 96000, fake.detector());
  const int first = fake.calls;
  ASSERT_GT(first, 0);
  find_tab_stop(session, false, 96000, fake.detector());
  EXPECT_EQ(fake.calls, first);  // the same key: remembered

  // A changed clip is another key; 64 further analyses push the first one out.
  for (int i = 1; i <= 64; ++i) {
    auto changed = session;
    changed.tracks[0].playlists[0].clips[1].gain_db = static_cast<float>(i);
    find_tab_stop(changed, false, 96000, fake.detector());
  }
  EXPECT_EQ(fake.calls, first + 64);
  find_tab_stop(session, false, 96000, fake.detector());
  EXPECT_EQ(fake.calls, first + 65);
}

TEST(TabStops, ATransientBeyondSixtyFiveWindowsIsNotFound) {
  clear_transient_memo();
  auto session = tssn::new_session();
  const std::int64_t window = 480000;  // 10 s
  session.tracks = {testing::track(1, {testing::audio_clip(1, 0, 700 * 48000)})};
  session.edit.selected_tracks = {1};
  session.edit.tab_to_transient = true;
  FakeDetector far{{66 * window + 100}};
  EXPECT_EQ(find_tab_stop(session, false, 10, far.detector()), 700 * 48000);  // the clip's end
  FakeDetector near{{64 * window + 100}};
  EXPECT_EQ(find_tab_stop(session, false, 10, near.detector()), 64 * window + 100);
}

Json run_tab(Engine& engine, const Json& params) {
  auto result = execute_command(engine, "edit.tab", params);
  EXPECT_TRUE(result);
  return result ? *result : Json();
}

Json selection(std::int64_t start, std::int64_t end) { return {{"selection", {{"start", start}, {"end", end}}}}; }

TEST(TabCommand, MovesTheInsertionPointAndThePlayhead) {
  auto session = two_clips();
  session.edit.selection = {10000, 10000};
  session.edit.selected_clips = {10};
  Engine engine = engine_new(std::move(session));
  EXPECT_EQ(run_tab(engine, Json::object()), selection(48000, 48000));
  EXPECT_EQ(engine.session().edit.playhead, 48000);
  EXPECT_TRUE(engine.session().edit.selected_clips.empty());
  EXPECT_EQ(engine.session().edit.timeline_selection, (tssn::Range{48000, 48000}));
  EXPECT_THAT(engine.transport_requests, ElementsAre(TransportRequest{TransportRequestKind::Locate, 48000}));

  // "back" must be a JSON boolean: "true" and 1 count as false.
  EXPECT_EQ(run_tab(engine, {{"back", "true"}}), selection(96000, 96000));
  EXPECT_EQ(run_tab(engine, {{"back", 1}}), selection(144000, 144000));
  EXPECT_EQ(run_tab(engine, {{"back", true}}), selection(96000, 96000));

  // Nothing to find: nothing changes, not even the revision.
  const auto revision = engine.revision();
  engine.session_mut();
  const auto moved = engine.revision();
  EXPECT_EQ(run_tab(engine, {{"back", true}, {"extend", false}}), selection(48000, 48000));
  EXPECT_EQ(run_tab(engine, {{"back", true}}), selection(0, 0));
  EXPECT_EQ(run_tab(engine, {{"back", true}}), selection(0, 0));
  EXPECT_EQ(engine.revision(), moved + 2);
  EXPECT_GT(moved, revision);
}

TEST(TabCommand, WithoutASelectedTrackChangesNothing) {
  auto session = two_clips();
  session.edit.selected_tracks.clear();
  session.edit.selection = {5, 9};
  Engine engine = engine_new(std::move(session));
  const auto revision = engine.revision();
  EXPECT_EQ(run_tab(engine, Json::object()), selection(5, 9));
  EXPECT_EQ(engine.revision(), revision);
  EXPECT_TRUE(engine.transport_requests.empty());
}

TEST(TabCommand, ExtendStretchesTheSelection) {
  struct Case {
    std::vector<tssn::Clip> clips;
    bool back;
    tssn::Range after;
  };
  const Case cases[] = {
      {{testing::audio_clip(1, 5000, 100)}, false, {1000, 5000}},
      {{testing::audio_clip(1, 1500, 10000)}, true, {1000, 1500}},  // the end moves back to the stop
      {{testing::audio_clip(1, 0, 500)}, true, {500, 2000}},  // none between: the nearest stop before the start
      {{testing::audio_clip(1, 5000, 100)}, true, {1000, 2000}},
  };
  for (const auto& c : cases) {
    auto session = tssn::new_session();
    session.tracks = {testing::track(1, c.clips)};
    session.edit.selected_tracks = {1};
    session.edit.selection = {1000, 2000};
    session.edit.link_timeline_edit = false;
    session.edit.playhead = 77;
    Engine engine = engine_new(std::move(session));
    EXPECT_EQ(run_tab(engine, {{"extend", true}, {"back", c.back}}), selection(c.after.start, c.after.end));
    EXPECT_EQ(engine.session().edit.playhead, 77);
    EXPECT_EQ(engine.session().edit.timeline_selection, tssn::Range{});
    EXPECT_TRUE(engine.transport_requests.empty());
  }
}

}  // namespace
}  // namespace tessaphon::engine
