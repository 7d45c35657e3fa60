// Time inserted and cut across a two-track session: clips split and moved (locked ones too),
// automation, memory locations and key changes, with the tempo map left alone.
#include "tessaphon/engine/cmd/event/time_commands.hpp"

#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using testing::clip_layout;
using testing::ClipLayout;
using testing::event_ok;
using testing::event_refusal;

using TimePoints = std::vector<tssn::AutomationPoint>;
using Spans = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Track 1: clip 1 over 0..10,000 and an edit-locked clip 2 over 20,000..30,000, volume points at
// 0, 8,000 and 12,000. Track 2: clip 3 over 5,000..15,000. Locations: a marker at 2,000, a
// selection 4,000..9,000, a range 6,000..14,000, a marker at 8,000 and one at 20,000. Key changes
// at 1,000 and 9,000. The locations take ids 100 to 104, so split clips get 105 and up.
Engine time_engine() {
  auto session = tssn::new_session();
  session.next_id = 100;
  auto locked = audio_clip(2, 20000, 10000);
  locked.edit_locked = true;
  session.tracks = {testing::track(1, {audio_clip(1, 0, 10000), locked}),
                    testing::track(2, {audio_clip(3, 5000, 10000)})};
  session.tracks[0].automation.push_back({tssn::AutoParam{}, {{0, 0.0f}, {8000, -6.0f}, {12000, -12.0f}}, true});
  for (const auto& [start, end] : Spans{{2000, 2000}, {4000, 9000}, {6000, 14000}, {8000, 8000}, {20000, 20000}}) {
    const auto kind = start == end ? tssn::LocationKind::Marker : tssn::LocationKind::Selection;
    (void)tssn::add_memory_location(session, "L" + std::to_string(start), kind, start, end).value();
  }
  session.key_signatures = {{1000, "C major"}, {9000, "G major"}};
  return engine_new(std::move(session));
}

TimePoints points_of(const Engine& engine) { return engine.session().tracks[0].automation[0].points; }

Spans spans_of(const Engine& engine) {
  Spans spans;
  for (const auto& l : engine.session().markers) spans.emplace_back(l.start, l.end);
  return spans;
}

TEST(InsertTime, SplitsAndMovesEverythingFromTheStart) {
  Engine engine = time_engine();
  const auto tempo = engine.session().tempo;
  EXPECT_EQ(event_ok(engine, "event.insert_time", {{"start", 8000}, {"length", 4000}}), Json({{"inserted", 4000}}));
  const auto& s = engine.session();
  EXPECT_EQ(clip_layout(s, 0), (ClipLayout{{1, 0, 8000}, {105, 12000, 2000}, {2, 24000, 10000}}));
  EXPECT_EQ(clip_layout(s, 1), (ClipLayout{{3, 5000, 3000}, {106, 12000, 7000}}));
  EXPECT_EQ(points_of(engine), (TimePoints{{0, 0.0f}, {12000, -6.0f}, {16000, -12.0f}}));
  // The marker at the start moves; the locations across it grow.
  EXPECT_EQ(spans_of(engine), (Spans{{2000, 2000}, {4000, 13000}, {6000, 18000}, {12000, 12000}, {24000, 24000}}));
  EXPECT_EQ(s.key_signatures, (std::vector<tssn::KeySignature>{{1000, "C major"}, {13000, "G major"}}));
  EXPECT_EQ(s.tempo, tempo);
}

TEST(InsertTime, AtAClipStartMovesItWhole) {
  Engine engine = time_engine();
  event_ok(engine, "event.insert_time", {{"start", 5000}, {"end", 6000}});
  EXPECT_EQ(clip_layout(engine.session(), 1), (ClipLayout{{3, 6000, 10000}}));
}

TEST(CutTime, RemovesTheRangeAndClosesTheGap) {
  Engine engine = time_engine();
  EXPECT_EQ(event_ok(engine, "event.cut_time", {{"start", 8000}, {"end", 12000}}), Json({{"removed", 4000}}));
  const auto& s = engine.session();
  EXPECT_EQ(clip_layout(s, 0), (ClipLayout{{1, 0, 8000}, {2, 16000, 10000}}));
  ASSERT_EQ(clip_layout(s, 1).size(), 2u);
  EXPECT_EQ(std::get<1>(clip_layout(s, 1)[1]), 8000);
  EXPECT_EQ(std::get<2>(clip_layout(s, 1)[1]), 3000);
  EXPECT_EQ(points_of(engine), (TimePoints{{0, 0.0f}, {8000, -12.0f}}));
  // The marker inside goes; the selection ending inside ends at the start; the range across the
  // end shrinks; the later marker moves back.
  EXPECT_EQ(spans_of(engine), (Spans{{2000, 2000}, {4000, 8000}, {6000, 10000}, {16000, 16000}}));
  EXPECT_EQ(s.key_signatures, (std::vector<tssn::KeySignature>{{1000, "C major"}}));
}

TEST(TimeCommands, EmptyRangesAreRefusedAndChangeNothing) {
  struct Case {
    const char* command;
    Json params;
    const char* sentence;
  };
  const Case cases[] = {
      {"event.insert_time", {{"start", 500}}, "bad parameters for `event.insert_time`: give `start` and `length` or `end`"},
      {"event.insert_time", {{"start", 500}, {"length", 0}},
       "bad parameters for `event.insert_time`: give `start` and `length` or `end`"},
      {"event.cut_time", {{"start", 500}, {"end", 500}}, "bad parameters for `event.cut_time`: selection is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Engine engine = time_engine();
    const auto before = engine.shared_session();
    EXPECT_EQ(event_refusal(engine, c.command, c.params), c.sentence);
    EXPECT_EQ(engine.session(), *before);
    EXPECT_TRUE(engine.undo_stack.empty());
  }
}

TEST(TimeCommands, WithoutTracksTheMenuRefusesButNamedRangesStillRun) {
  auto session = tssn::new_session();
  (void)tssn::add_memory_location(session, "M", tssn::LocationKind::Marker, 3000, 3000).value();
  session.key_signatures = {{3000, "A minor"}};
  Engine engine = engine_new(std::move(session));
  EXPECT_EQ(event_refusal(engine, "event.insert_time"),
            "`event.insert_time` is not available: the session has no tracks");
  event_ok(engine, "event.insert_time", {{"start", 1000}, {"end", 2000}});
  EXPECT_EQ(engine.session().markers[0].start, 4000);
  EXPECT_EQ(engine.session().key_signatures[0].first, 4000);
}

}  // namespace
}  // namespace tessaphon::engine
