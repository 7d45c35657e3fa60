// Tempo, meter and key changes through the command entry: answers, refusal sentences, and that a
// refusal leaves the session exactly as it was.
#include "tessaphon/engine/cmd/event/event_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::event_ok;
using testing::event_refusal;

// 48 kHz at 120 BPM: a quarter note lasts 24,000 samples, a 4/4 bar 96,000.
constexpr std::int64_t kTempoQuarter = 24000;
constexpr std::int64_t kTempoBar = 4 * kTempoQuarter;

Engine tempo_engine() {
  auto session = tssn::new_session();
  session.tracks = {testing::track(1)};
  return engine_new(std::move(session));
}

std::vector<time::TempoEvent> tempos_of(const Engine& engine) { return engine.session().tempo.tempos.events(); }
std::vector<time::MeterEvent> meters_of(const Engine& engine) { return engine.session().tempo.meters.events(); }

TEST(TempoCommands, AnswerAndChangeTheMap) {
  struct Case {
    const char* command;
    Json params;
    Json answer;
    std::vector<time::TempoEvent> tempos;
  };
  const Case cases[] = {
      {"event.tempo", {{"bpm", 90}}, {{"bpm", 90.0}, {"tick", 0}}, {{0, 90.0}}},
      {"event.tempo", {{"bpm", 1000}, {"at", kTempoQuarter}}, {{"bpm", 1000.0}, {"tick", 960}}, {{0, 120.0}, {960, 1000.0}}},
      {"event.tempo", {{"bpm", 60}, {"start", 2 * kTempoQuarter}}, {{"bpm", 60.0}, {"tick", 1920}}, {{0, 120.0}, {1920, 60.0}}},
      {"event.tempo_remove", {{"at", 0}}, {{"removed", false}}, {{0, 120.0}}},
      {"event.tempo_scale", {{"factor", 2}}, Json::object(), {{0, 240.0}}},
      {"event.tempo_scale", {{"factor", "2"}}, Json::object(), {{0, 120.0}}},
      {"event.tempo_constant", {{"bpm", 100}, {"start", kTempoBar}, {"end", 2 * kTempoBar}},
       {{"bpm", 100.0}, {"end_tick", 7680}, {"tick", 3840}}, {{0, 120.0}, {3840, 100.0}, {7680, 120.0}}},
      {"event.tempo_constant", {{"bpm", 100}, {"start", kTempoBar}, {"end", kTempoBar}}, {{"bpm", 100.0}, {"tick", 3840}},
       {{0, 120.0}, {3840, 100.0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    Engine engine = tempo_engine();
    EXPECT_EQ(event_ok(engine, c.command, c.params), c.answer);
    EXPECT_EQ(tempos_of(engine), c.tempos);
    EXPECT_EQ(engine.undo_stack.size(), 1u);  // an undo step even where nothing moved
  }
}

TEST(TempoCommands, RefusalsGiveTheirSentenceAndChangeNothing) {
  struct Case {
    const char* command;
    Json params;
    const char* sentence;
  };
  const Case cases[] = {
      {"event.tempo", {{"bpm", "120"}}, "bad parameters for `event.tempo`: invalid tempo NaN"},
      {"event.tempo", Json::object(), "bad parameters for `event.tempo`: invalid tempo NaN"},
      {"event.tempo", {{"bpm", 1000.5}}, "bad parameters for `event.tempo`: invalid tempo 1000.5"},
      {"event.tempo", {{"bpm", 4}}, "bad parameters for `event.tempo`: invalid tempo 4"},
      {"event.tempo", {{"bpm", 2000.0}}, "bad parameters for `event.tempo`: invalid tempo 2000"},
      {"event.tempo_scale", {{"factor", 0.5}}, "bad parameters for `event.tempo_scale`: invalid tempo 4"},
      {"event.tempo_scale", {{"factor", 0}}, "bad parameters for `event.tempo_scale`: invalid tempo 0"},
      {"event.tempo_constant", {{"start", 0}, {"end", kTempoBar}}, "bad parameters for `event.tempo_constant`: invalid tempo NaN"},
      {"event.meter", {{"numerator", 7}, {"denominator", 6}}, "bad parameters for `event.meter`: invalid meter 7/6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    Engine engine = tempo_engine();
    // An 8 BPM event that a half-speed scale would take below the least tempo.
    ASSERT_TRUE(execute_command(engine, "event.tempo", {{"bpm", 8}, {"at", kTempoBar}}));
    const auto before = engine.shared_session();
    EXPECT_EQ(event_refusal(engine, c.command, c.params), c.sentence);
    EXPECT_EQ(engine.session(), *before);
    EXPECT_EQ(engine.undo_stack.size(), 1u);
  }
}

TEST(TempoCommands, ASecondTempoAtOnePositionReplacesTheFirst) {
  Engine engine = tempo_engine();
  event_ok(engine, "event.tempo", {{"bpm", 90}, {"at", kTempoBar}});
  event_ok(engine, "event.tempo", {{"bpm", 95}, {"at", kTempoBar}});
  EXPECT_EQ(tempos_of(engine), (std::vector<time::TempoEvent>{{0, 120.0}, {3840, 95.0}}));
  EXPECT_EQ(event_ok(engine, "event.tempo_remove", {{"at", kTempoBar}}), Json({{"removed", true}}));
  EXPECT_EQ(tempos_of(engine), (std::vector<time::TempoEvent>{{0, 120.0}}));
}

TEST(TempoCommands, ConstantTempoOverARampKeepsTheTempoAfterIt) {
  auto session = tssn::new_session();
  // A ramp inside bars 5 to 9 (bars are 3,840 ticks from tick 0).
  for (const auto& [bar, bpm] : std::vector<std::pair<std::int64_t, double>>{{6, 130}, {7, 140}, {8, 150}})
    ASSERT_TRUE(time::set_tempo_at(session.tempo, (bar - 1) * 3840, bpm));
  const std::int64_t from = time::tick_to_samples(session.tempo, 4 * 3840, session.sample_rate);
  const std::int64_t to = time::tick_to_samples(session.tempo, 8 * 3840, session.sample_rate);
  Engine engine = engine_new(session);
  event_ok(engine, "event.tempo_constant", {{"bpm", 100}, {"start", from}, {"end", to}});
  EXPECT_EQ(tempos_of(engine), (std::vector<time::TempoEvent>{{0, 120.0}, {4 * 3840, 100.0}, {8 * 3840, 150.0}}));
  // An event already at the end keeps its own tempo.
  const std::int64_t bar9 = time::tick_to_samples(engine.session().tempo, 8 * 3840, session.sample_rate);
  event_ok(engine, "event.tempo_constant", {{"bpm", 90}, {"start", 0}, {"end", bar9}});
  EXPECT_EQ(tempos_of(engine), (std::vector<time::TempoEvent>{{0, 90.0}, {8 * 3840, 150.0}}));
}

TEST(MeterCommand, ClampsItsPartsAndKeepsLaterMetersOnTheirBars) {
  Engine clamped = tempo_engine();
  EXPECT_EQ(event_ok(clamped, "event.meter", {{"numerator", 0}, {"denominator", 100}}), Json({{"meter", "1/64"}}));
  EXPECT_EQ(event_ok(clamped, "event.meter", {{"numerator", 6.5}, {"denominator", 8}}), Json({{"meter", "7/8"}}));

  Engine engine = tempo_engine();
  event_ok(engine, "event.meter", {{"numerator", 3}, {"denominator", 4}, {"at", 8 * kTempoBar}});  // bar 9
  ASSERT_EQ(meters_of(engine).back(), (time::MeterEvent{8 * 3840, 3, 4}));
  // Inside bar 3: the change starts at the bar's first tick, and the 3/4 stays at bar 9.
  event_ok(engine, "event.meter", {{"numerator", 6}, {"denominator", 8}, {"at", 2 * kTempoBar + kTempoQuarter}});
  const auto meters = meters_of(engine);
  ASSERT_EQ(meters.size(), 3u);
  EXPECT_EQ(meters[1], (time::MeterEvent{2 * 3840, 6, 8}));
  EXPECT_EQ(meters[2].numerator, 3u);
  EXPECT_EQ(time::bar_beat_at(engine.session().tempo, meters[2].tick).bar, 9);
  EXPECT_EQ(meters[2].tick, 2 * 3840 + 6 * 2880);  // six bars of 6/8
}

TEST(KeyChanges, OnePerPositionInPositionOrder) {
  Engine engine = tempo_engine();
  event_ok(engine, "event.add_key_change", {{"key", "D minor"}, {"at", 5000}});
  event_ok(engine, "event.add_key_change", {{"at", 100}});
  event_ok(engine, "event.add_key_change", {{"key", "E major"}, {"at", 5000}});
  event_ok(engine, "event.add_key_change", {{"key", 7}, {"at", 9000}});
  EXPECT_EQ(engine.session().key_signatures,
            (std::vector<tssn::KeySignature>{{100, "C major"}, {5000, "E major"}, {9000, "C major"}}));
  const auto revision = engine.revision();
  EXPECT_EQ(event_ok(engine, "event.renumber_bars"), Json({{"note", "bars start at 1"}}));
  EXPECT_EQ(engine.revision(), revision);
}

}  // namespace
}  // namespace tessaphon::engine
