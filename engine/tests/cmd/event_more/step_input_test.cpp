// Step input through the command entry, and its two argument readers.
#include "tessaphon/engine/cmd/event_more/step_input.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using testing::clip_layout;
using testing::ClipLayout;
using testing::event_ok;
using testing::event_refusal;

constexpr std::int64_t kStepQuarter = 24000;  // samples at 120 BPM and 48 kHz

// Track 1 audio, track 2 MIDI (both selected, audio first), holding `clips`.
Engine step_engine(std::vector<tssn::Clip> clips = {}, std::int64_t at = 0) {
  auto session = tssn::new_session();
  session.next_id = 40;
  session.tracks = {testing::track(1), testing::track(2, std::move(clips), tssn::TrackKind::Midi)};
  session.tracks[1].name = "Keys";
  session.edit.selected_tracks = {1, 2};
  session.edit.selection = {at, at};
  return engine_new(std::move(session));
}

const std::vector<midi::Note>& step_notes(const Engine& engine, std::size_t clip = 0) {
  return testing::clip_at(engine.session(), 1, clip).content.sequence.notes;
}

TEST(NoteTicks, ReadsTextsIntegersAndFallsBack) {
  struct Case {
    Json value;
    std::int64_t ticks;
  };
  const Case cases[] = {
      {" 1/8 ", 480}, {"1/8T", 77}, {"bar", 3840}, {"1/16t", 160}, {0, 1}, {-5, 1}, {61441, 61440},
      {240.0, 77}, {true, 77}, {nullptr, 77}, {Json::array(), 77}, {std::uint64_t{1} << 63, 77},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_note_ticks(&c.value, 77), c.ticks) << c.value.dump();
  const Json fraction = 1.5;
  EXPECT_EQ(parse_note_ticks(&fraction, 0), 1);
  EXPECT_EQ(parse_note_ticks(nullptr, 480), 480);
}

TEST(StepInput, WritesALineOfNotesIntoOneGrowingClip) {
  Engine engine = step_engine();
  for (int pitch : {60, 62, 64}) event_ok(engine, "event.step_input", {{"duration", "1/4"}, {"pitch", pitch}});
  EXPECT_EQ(clip_layout(engine.session(), 1), (ClipLayout{{40, 0, 3 * kStepQuarter}}));
  std::vector<std::pair<std::int64_t, int>> written;
  for (const auto& n : step_notes(engine)) written.emplace_back(n.start, n.pitch);
  EXPECT_EQ(written, (std::vector<std::pair<std::int64_t, int>>{{0, 60}, {960, 62}, {1920, 64}}));
  EXPECT_EQ(testing::clip_at(engine.session(), 1, 0).name, "Keys");
  EXPECT_EQ(engine.session().edit.selection, (tssn::Range{3 * kStepQuarter, 3 * kStepQuarter}));
  EXPECT_EQ(engine.undo_stack.size(), 3u);
}

TEST(StepInput, ArgumentsFallBackToTheirDefaults) {
  struct Case {
    Json params;
    std::vector<int> pitches;
    int velocity;
  };
  const Case cases[] = {
      {{{"pitches", {60, 64, 67}}}, {60, 64, 67}, 100},
      {{{"pitches", Json::array()}, {"pitch", 70}}, {}, 100},
      {{{"pitches", {-5, 300, 61.0, "x"}}}, {0, 127}, 100},
      {{{"velocity", 0}}, {60}, 1},
      {{{"velocity", 300}, {"pitch", 128}}, {127}, 127},
      {{{"velocity", 99.5}}, {60}, 100},
      {{{"rest", true}, {"pitch", 50}}, {}, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    Engine engine = step_engine();
    const auto answer = event_ok(engine, "event.step_input", c.params);
    EXPECT_EQ(answer, Json({{"clip", 40}, {"next", 12000}, {"notes", c.pitches.size()}}));
    std::vector<int> pitches;
    for (const auto& n : step_notes(engine)) {
      pitches.push_back(n.pitch);
      EXPECT_EQ(n.velocity, c.velocity);
    }
    EXPECT_EQ(pitches, c.pitches);
    EXPECT_EQ(testing::clip_at(engine.session(), 1, 0).length, 12000);  // a rest grows the clip too
  }
  Engine still = step_engine({}, 500);
  EXPECT_EQ(event_ok(still, "event.step_input", {{"advance", false}})["next"], 500 + 12000);
  EXPECT_EQ(still.session().edit.selection, (tssn::Range{500, 500}));
}

TEST(StepInput, GrowsAClipEndingHereOnlyUpToTheNextClip) {
  const auto layout_after = [](const char* duration) {
    Engine engine = step_engine({testing::midi_clip(5, 0, kStepQuarter), audio_clip(6, 2 * kStepQuarter, kStepQuarter)}, kStepQuarter);
    event_ok(engine, "event.step_input", {{"duration", duration}});
    return std::pair(clip_layout(engine.session(), 1), step_notes(engine).at(0));
  };
  const auto [eighth, eighth_note] = layout_after("1/8");
  EXPECT_EQ(eighth, (ClipLayout{{5, 0, kStepQuarter + kStepQuarter / 2}, {6, 2 * kStepQuarter, kStepQuarter}}));
  EXPECT_EQ(eighth_note.start, 960);
  const auto [whole, whole_note] = layout_after("1");
  EXPECT_EQ(whole, (ClipLayout{{5, 0, 2 * kStepQuarter}, {6, 2 * kStepQuarter, kStepQuarter}}));
  EXPECT_EQ(whole_note.length, 3840);  // the note sounds past the clip's end
}

TEST(StepInput, ANewClipStopsAtTheNextClipAndLeavesItWhole) {
  Engine engine = step_engine({audio_clip(6, 1005, kStepQuarter)}, 1000);
  EXPECT_EQ(event_ok(engine, "event.step_input", {{"duration", "1/4"}})["clip"], 40);
  EXPECT_EQ(clip_layout(engine.session(), 1), (ClipLayout{{40, 1000, 5}, {6, 1005, kStepQuarter}}));
  EXPECT_EQ(step_notes(engine).size(), 1u);
}

TEST(StepInput, FindsItsTrackOrSaysWhichIsNeeded) {
  Engine engine = step_engine();
  EXPECT_EQ(event_refusal(engine, "event.step_input", {{"track", 1}}),
            "bad parameters for `event.step_input`: `track` is not a MIDI or instrument track");
  auto session = engine.session();
  session.edit.selected_tracks = {1};
  engine.replace_session(session);
  EXPECT_EQ(event_refusal(engine, "event.step_input"),
            "bad parameters for `event.step_input`: select a MIDI or instrument track");
  EXPECT_EQ(event_ok(engine, "event.step_input", {{"track", "Keys"}})["notes"], 1);
  Engine empty = engine_new(tssn::new_session());
  EXPECT_EQ(event_refusal(empty, "event.step_input"), "`event.step_input` is not available: the session has no tracks");
}

}  // namespace
}  // namespace tessaphon::engine
