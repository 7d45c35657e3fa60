// Tempo ramps, tempo stretch and identify beat through the command entry.
#include "tessaphon/engine/cmd/event_more/tempo_shapes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "tessaphon/time/tempo_map.hpp"

namespace tessaphon::engine {
namespace {

using testing::event_ok;
using testing::event_refusal;

// 120 BPM at 48 kHz: 25 samples a tick.
constexpr std::int64_t kSamplesPerTick = 25;

std::vector<time::TempoEvent> curve_tempos(const Engine& engine) {
  return {engine.session().tempo.tempos.begin(), engine.session().tempo.tempos.end()};
}

Engine engine_with_tempos(std::vector<time::TempoEvent> tempos) {
  auto session = tssn::new_session();
  session.tempo.tempos = std::move(tempos);
  return engine_new(std::move(session));
}

// A range given in samples that falls on these ticks of the engine's map as it is now.
Json tick_range(const Engine& engine, std::int64_t first, std::int64_t last) {
  const auto& map = engine.session().tempo;
  return {{"start", time::tick_to_samples(map, first, 48000)}, {"end", time::tick_to_samples(map, last, 48000)}};
}

TEST(TempoCurve, RampStopsShortOfTheEndTempoAndPutsBackTheTempoAfterTheRange) {
  // An event inside the range goes; the tempo it set is the one restored at the range's end.
  Engine engine = engine_with_tempos({{0, 120.0}, {2880, 90.0}});
  auto params = tick_range(engine, 960, 2880);
  params["start_bpm"] = 100;
  params["end_bpm"] = 140;
  EXPECT_EQ(event_ok(engine, "event.tempo_linear", params),
            Json({{"end_tick", 2880}, {"events", 4}, {"start_tick", 960}}));
  const std::vector<time::TempoEvent> kept{{0, 120.0}, {960, 100.0}, {1440, 110.0},
                                           {1920, 120.0}, {2400, 130.0}, {2880, 90.0}};
  EXPECT_EQ(curve_tempos(engine), kept);
  EXPECT_EQ(engine.undo_stack.size(), 1u);

  // Without an event at the end, the tempo in force there before the command comes back.
  Engine inner = engine_with_tempos({{0, 120.0}, {1000, 80.0}});
  auto shorter = tick_range(inner, 960, 1200);  // shorter than one step: one event
  shorter["end_bpm"] = 60;
  EXPECT_EQ(event_ok(inner, "event.tempo_s_curve", shorter)["events"], 1);
  const std::vector<time::TempoEvent> restored{{0, 120.0}, {960, 120.0}, {1200, 80.0}};
  EXPECT_EQ(curve_tempos(inner), restored);
}

TEST(TempoCurve, ShapesOfTheThreeCurves) {
  struct Case {
    const char* command;
    Json curvature;
    double at_quarter;  // the tempo one quarter into a 100 -> 140 ramp
  };
  const Case cases[] = {
      {"event.tempo_linear", nullptr, 110.0},
      {"event.tempo_parabolic", 0, 110.0},                           // p = 1: a line
      {"event.tempo_parabolic", nullptr, 100.0 + 40.0 / 16.0},       // p = 2
      {"event.tempo_parabolic", "steep", 100.0 + 40.0 / 16.0},       // not a number: 0.5
      {"event.tempo_parabolic", 3, 100.0 + 40.0 / 256.0},            // clamped to 1: p = 4
      {"event.tempo_parabolic", -1, 100.0 + 40.0 * std::pow(0.25, 0.25)},
      {"event.tempo_s_curve", nullptr, 100.0 + 40.0 * (0.5 - 0.5 * std::cos(M_PI / 4.0))},
  };
  for (const Case& c : cases) {
    Engine engine = engine_with_tempos({{0, 120.0}});
    auto params = tick_range(engine, 0, 1920);
    params["start_bpm"] = 100;
    params["end_bpm"] = 140;
    if (!c.curvature.is_null()) params["curvature"] = c.curvature;
    event_ok(engine, c.command, params);
    const auto tempos = curve_tempos(engine);
    ASSERT_EQ(tempos.size(), 5u) << c.command;
    EXPECT_EQ(tempos[1].tick, 480);
    EXPECT_DOUBLE_EQ(tempos[1].bpm, c.at_quarter) << c.command << " " << c.curvature.dump();
    EXPECT_EQ(tempos[4], (time::TempoEvent{1920, 120.0}));
  }
}

TEST(TempoCurve, TenThousandStepsAtMostAndRefusalsChangeNothing) {
  Engine engine = engine_with_tempos({{0, 120.0}});
  auto longest = tick_range(engine, 0, 4'800'479);
  longest["end_bpm"] = 121;
  EXPECT_EQ(event_ok(engine, "event.tempo_linear", longest)["events"], 10'001);
  EXPECT_EQ(engine.session().tempo.tempos.size(), 10'002u);

  Engine fresh = engine_with_tempos({{0, 120.0}, {960, 100.0}});
  const auto before = fresh.shared_session();
  const auto with = [](Json params, const Json& extra) {
    params.update(extra);
    return params;
  };
  struct Refusal {
    const char* command;
    Json params;
    std::string sentence;
  };
  const Refusal refusals[] = {
      {"event.tempo_linear", {{"end_bpm", 100}}, "bad parameters for `event.tempo_linear`: select a range on the timeline"},
      {"event.tempo_linear", with(tick_range(fresh, 0, 4'800'480), {{"end_bpm", 100}}),
       "bad parameters for `event.tempo_linear`: too many tempo events: use a coarser resolution"},
      {"event.tempo_parabolic", tick_range(fresh, 0, 1920), "bad parameters for `event.tempo_parabolic`: `end_bpm` required"},
      {"event.tempo_s_curve", with(tick_range(fresh, 0, 1920), {{"end_bpm", "fast"}}),
       "bad parameters for `event.tempo_s_curve`: `end_bpm` required"},
      {"event.tempo_linear", with(tick_range(fresh, 0, 1920), {{"start_bpm", 2}, {"end_bpm", 100}}),
       "bad parameters for `event.tempo_linear`: invalid tempo 2"},
      // Only a step that leaves the valid range refuses, after earlier steps were written.
      {"event.tempo_linear", with(tick_range(fresh, 0, 1920), {{"start_bpm", 100}, {"end_bpm", 1700}}),
       "bad parameters for `event.tempo_linear`: invalid tempo 1300"},
  };
  for (const Refusal& r : refusals) {
    EXPECT_EQ(event_refusal(fresh, r.command, r.params), r.sentence);
    EXPECT_EQ(fresh.session(), *before) << r.params.dump();
  }
}

TEST(TempoStretch, ScalesTheRangesTemposAndKeepsWhatFollows) {
  Engine engine = engine_with_tempos({{0, 120.0}, {1000, 100.0}, {5000, 80.0}});
  auto params = tick_range(engine, 480, 1920);
  params["factor"] = 2;
  EXPECT_EQ(event_ok(engine, "event.tempo_stretch", params), Json({{"events", 2}, {"factor", 2.0}}));
  const std::vector<time::TempoEvent> halved{{0, 120.0}, {480, 60.0}, {1000, 50.0}, {1920, 100.0}, {5000, 80.0}};
  EXPECT_EQ(curve_tempos(engine), halved);

  // `length` never moves the range; equal to it, nothing changes in tempo.
  Engine same = engine_with_tempos({{0, 120.0}});
  auto by_length = tick_range(same, 0, 960);
  by_length["length"] = 960 * kSamplesPerTick;
  EXPECT_EQ(event_ok(same, "event.tempo_stretch", by_length)["factor"], 1.0);
  by_length["length"] = 0;
  by_length["factor"] = 0.5;
  EXPECT_EQ(event_ok(same, "event.tempo_stretch", by_length)["factor"], 0.5);

  Engine refused = engine_with_tempos({{0, 120.0}});
  const auto before = refused.shared_session();
  for (const Json& factor : {Json(nullptr), Json(0.04), Json(21), Json("twice")}) {
    auto p = tick_range(refused, 0, 960);
    if (!factor.is_null()) p["factor"] = factor;
    EXPECT_EQ(event_refusal(refused, "event.tempo_stretch", p),
              "bad parameters for `event.tempo_stretch`: give `factor` (0.05..20) or a new `length`");
  }
  EXPECT_EQ(refused.session(), *before);

  // A divided tempo below 5 BPM refuses the whole stretch, the changes before it included.
  Engine slow = engine_with_tempos({{0, 120.0}, {480, 5.5}});
  const auto slow_before = slow.shared_session();
  auto halve = tick_range(slow, 240, 960);
  halve["factor"] = 2;
  EXPECT_EQ(event_refusal(slow, "event.tempo_stretch", halve), "bad parameters for `event.tempo_stretch`: invalid tempo 2.75");
  EXPECT_EQ(slow.session(), *slow_before);
}

TEST(IdentifyBeat, TempoThatMakesTheRangeLastTheBarsGiven) {
  auto session = tssn::new_session();
  ASSERT_TRUE(time::set_meter_at(session.tempo, 0, 6, 8));
  Engine engine = engine_new(std::move(session));
  // Three seconds of 6/8 hold three quarter notes: 60 BPM.
  EXPECT_EQ(event_ok(engine, "event.identify_beat", {{"start", 48000}, {"end", 48000 * 4}}),
            Json({{"bpm", 60.0}, {"tick", 1920}}));

  Engine common = engine_new(tssn::new_session());
  EXPECT_EQ(event_ok(common, "event.identify_beat", {{"start", 0}, {"end", 48000}, {"bars", 0}, {"beats", 2}}),
            Json({{"bpm", 120.0}, {"tick", 0}}));
  const auto before = common.shared_session();
  EXPECT_EQ(event_refusal(common, "event.identify_beat", {{"start", 0}, {"end", 48000}, {"bars", -3}, {"beats", 0}}),
            "bad parameters for `event.identify_beat`: `bars`/`beats` must describe a positive length");
  EXPECT_EQ(event_refusal(common, "event.identify_beat", {{"start", 0}, {"end", 48000}, {"bars", 100}}),
            "bad parameters for `event.identify_beat`: invalid tempo 24000");
  EXPECT_EQ(event_refusal(common, "event.identify_beat", {{"start", 10}, {"end", 11}}),
            "bad parameters for `event.identify_beat`: the selection is too short");
  EXPECT_EQ(common.session(), *before);
}

}  // namespace
}  // namespace tessaphon::engine
