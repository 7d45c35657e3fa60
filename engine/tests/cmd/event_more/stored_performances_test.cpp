// Restore and Flatten Performance through the command entry.
#include "tessaphon/engine/cmd/event_more/stored_performances.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::event_ok;

// MIDI clips 1 and 2 (one note each) and audio clip 3, all selected.
Engine performance_engine() {
  auto session = tssn::new_session();
  auto first = testing::midi_clip(1, 0, 1000);
  auto second = testing::midi_clip(2, 2000, 1000);
  for (auto* clip : {&first, &second}) clip->content.sequence.notes.push_back(midi::Note{60, 100, 64, 0, 0, 480});
  session.tracks = {testing::track(1, {first, second, testing::audio_clip(3, 5000, 100)}, tssn::TrackKind::Midi)};
  session.edit.selected_clips = {1, 2, 3};
  return engine_new(std::move(session));
}

TEST(StoredPerformances, FlattenStoresAndRestoreReturnsToIt) {
  Engine engine = performance_engine();
  EXPECT_EQ(event_ok(engine, "event.restore_performance"), Json({{"clips", 0}}));
  EXPECT_EQ(event_ok(engine, "event.flatten_performance"), Json({{"clips", 2}}));
  event_ok(engine, "event.transpose", {{"clips", {1}}, {"semitones", 5}});
  EXPECT_EQ(event_ok(engine, "event.restore_performance"), Json({{"clips", 1}}));
  EXPECT_EQ(testing::clip_at(engine.session(), 0, 0).content.sequence.notes[0].pitch, 60);
  EXPECT_EQ(event_ok(engine, "event.restore_performance"), Json({{"clips", 0}}));
  // A later flatten replaces what Restore returns to.
  event_ok(engine, "event.transpose", {{"clips", {1}}, {"semitones", 2}});
  event_ok(engine, "event.flatten_performance", {{"clip", 1}});
  event_ok(engine, "event.transpose", {{"clips", {1}}, {"semitones", 2}});
  event_ok(engine, "event.restore_performance", {{"clip", 1}});
  EXPECT_EQ(testing::clip_at(engine.session(), 0, 0).content.sequence.notes[0].pitch, 62);
  EXPECT_EQ(event_ok(engine, "event.flatten_performance", {{"clips", {3, 99}}}), Json({{"clips", 0}}));
}

}  // namespace
}  // namespace tessaphon::engine
