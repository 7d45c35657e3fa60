// Preparing tracks for destructive punch through the command entry.
#include "tessaphon/engine/cmd/setup_more/dpe_tracks.hpp"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

struct DpeRefusal {
  const char* command;
  Json params;
  std::string text;
};

// At 1000 Hz: track 1 ends at 10 s, track 2 holds the session's last clip at 60 s, track 3 is an
// empty audio track and track 4 a MIDI track.
tssn::Session dpe_session() {
  auto session = tssn::new_session();
  session.sample_rate = 1000;
  session.tracks = {testing::track(1, {testing::audio_clip(11, 2'000, 8'000)}),
                    testing::track(2, {testing::audio_clip(21, 0, 30'000), testing::audio_clip(22, 40'000, 20'000)}),
                    testing::track(3), testing::track(4, {testing::midi_clip(41, 0, 500)}, tssn::TrackKind::Midi)};
  session.next_id = 100;
  return session;
}

std::tuple<std::int64_t, std::int64_t> only_clip_span(const tssn::Session& session, std::size_t index) {
  const auto layout = testing::clip_layout(session, index);
  EXPECT_EQ(layout.size(), 1u) << "track index " << index;
  if (layout.empty()) return {-1, -1};
  return {std::get<1>(layout[0]), std::get<2>(layout[0])};
}

TEST(PrepareDpe, ConsolidatesFromZeroToOneSecondPastTheLastClipCappedByTheContentEnd) {
  auto session = dpe_session();
  session.tracks.front().mixer.record_arm = true;  // track 1
  Engine engine = engine_new(session);
  EXPECT_EQ(testing::track_ok(engine, "options.prepare_dpe_tracks"), Json({{"prepared", 1}}));
  EXPECT_EQ(only_clip_span(engine.session(), 0), std::make_tuple(std::int64_t{0}, std::int64_t{11'000}));
  EXPECT_EQ(testing::clip_layout(engine.session(), 1).size(), 2u);
  EXPECT_TRUE(engine.session().edit.flags.contains("options.dpe_prepared"));
  ASSERT_EQ(engine.undo_stack.size(), 1u);
  EXPECT_EQ(engine.undo_stack.back().title, "Prepare DPE Tracks");

  // Given tracks win over the armed ones; the MIDI track is passed over.
  Engine given = engine_new(dpe_session());
  EXPECT_EQ(testing::track_ok(given, "options.prepare_dpe_tracks", {{"tracks", {2, 3, 4}}}), Json({{"prepared", 2}}));
  EXPECT_EQ(only_clip_span(given.session(), 1), std::make_tuple(std::int64_t{0}, std::int64_t{60'000}));
  EXPECT_EQ(only_clip_span(given.session(), 2), std::make_tuple(std::int64_t{0}, std::int64_t{1'000}));
  EXPECT_EQ(testing::clip_layout(given.session(), 3).size(), 1u);
}

TEST(PrepareDpe, RefusalsComeBeforeAnyTrackChanges) {
  const std::string head = "bad parameters for `options.prepare_dpe_tracks`: ";
  const DpeRefusal plain[] = {
      {"options.prepare_dpe_tracks", Json::object(), head + "record-enable (or pass) the audio tracks to prepare"},
      {"options.prepare_dpe_tracks", {{"tracks", {4}}}, head + "record-enable (or pass) the audio tracks to prepare"},
      {"options.prepare_dpe_tracks", {{"tracks", {1, 2}}},
       head + "the range holds a time- or edit-locked clip; unlock it first"},
  };
  // Track 2's second clip is time-locked: preparing tracks 1 and 2 leaves track 1 untouched too.
  testing::expect_refusals_change_nothing(plain, [] {
    auto session = dpe_session();
    session.tracks[1].playlists[0].clips[1].time_locked = true;
    return engine_new(session);
  });
  const DpeRefusal empty[] = {
      {"options.prepare_dpe_tracks", Json::object(), head + "there is no audio to prepare"},
  };
  testing::expect_refusals_change_nothing(empty, [] {
    auto session = tssn::new_session();
    session.tracks = {testing::track(1)};
    session.tracks.front().mixer.record_arm = true;
    return engine_new(session);
  });
}

}  // namespace
}  // namespace tessaphon::engine
