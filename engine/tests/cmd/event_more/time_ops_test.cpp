// The time operations snapshot and MIDI track offsets through the command entry.
#include "tessaphon/engine/cmd/event_more/time_ops.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::event_ok;
using testing::event_refusal;

TEST(TimeOpsWindow, PicturesTheMapsOfANewSession) {
  auto session = tssn::new_session();
  session.edit.selection = {10, 20};
  session.edit.values["song.start"] = std::numeric_limits<double>::infinity();
  Engine engine = engine_new(std::move(session));
  const Json expected = {{"meters", {{{"denominator", 4}, {"numerator", 4}, {"tick", 0}}}},
                         {"sample_rate", 48000},
                         {"selection", {{"end", 20}, {"start", 10}}},
                         {"song_start", 0.0},
                         {"tempos", {{{"bpm", 120.0}, {"tick", 0}}}}};
  EXPECT_EQ(event_ok(engine, "event.time_ops_window"), expected);
  EXPECT_EQ(event_ok(engine, "event.tempo_ops_window"), expected);
  EXPECT_TRUE(engine.journal.empty());
}

TEST(MidiTrackOffsets, StoresWithinTenSecondsAndListsMidiTracks) {
  auto session = tssn::new_session();
  session.tracks = {testing::track(1, {}, tssn::TrackKind::Midi), testing::track(2),
                    testing::track(3, {}, tssn::TrackKind::Instrument)};
  Engine engine = engine_new(std::move(session));
  const auto listed = [](double one, double three) {
    return Json({{"offsets",
                  {{{"name", "Track 1"}, {"offset", one}, {"track", 1}}, {{"name", "Track 3"}, {"offset", three}, {"track", 3}}}}});
  };
  EXPECT_EQ(event_ok(engine, "event.midi_track_offsets"), listed(0, 0));
  EXPECT_EQ(event_ok(engine, "event.midi_track_offsets", {{"track", 1}, {"offset", 600000}}), listed(480000, 0));
  EXPECT_EQ(event_ok(engine, "event.midi_track_offsets", {{"track", "Track 3"}, {"offset", -600000}}),
            listed(480000, -480000));
  EXPECT_EQ(event_ok(engine, "event.midi_track_offsets", {{"track", 1}, {"offset", {{"seconds", 0.5}}}}),
            listed(24000, -480000));
  event_ok(engine, "event.midi_track_offsets", {{"track", 2}, {"offset", 5}});  // kept, not listed
  EXPECT_EQ(engine.session().edit.values.at("midi.offset.2"), 5.0);
  EXPECT_EQ(event_ok(engine, "event.midi_track_offsets", {{"offset", 7}}), listed(24000, -480000));
  EXPECT_TRUE(engine.undo_stack.empty());
  const auto before = engine.shared_session();
  EXPECT_NE(event_refusal(engine, "event.midi_track_offsets", {{"track", "Nobody"}, {"offset", 1}}), "<ran>");
  EXPECT_EQ(engine.session(), *before);
}

}  // namespace
}  // namespace tessaphon::engine
