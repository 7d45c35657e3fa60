#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "../src/meter_index.hpp"
#include "tessaphon/time/tempo_map.hpp"

namespace tessaphon::time {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TempoMapData map_of(std::vector<TempoEvent> tempos, std::vector<MeterEvent> meters) {
  TempoMapData map;
  map.tempos = std::move(tempos);
  map.meters = std::move(meters);
  return map;
}

}  // namespace

void PrintTo(const BarBeatTick& at, std::ostream* os) {
  *os << at.bar << "|" << at.beat << "|" << at.tick;
}
void PrintTo(const MeterEvent& m, std::ostream* os) {
  *os << m.numerator << "/" << m.denominator << "@" << m.tick;
}

namespace {

BarBeatTick bbt(std::int64_t bar, std::int64_t beat, std::int64_t tick) { return {bar, beat, tick}; }

TEST(TempoMap, DefaultMapAndItsBuilder) {
  const TempoMapData map = default_tempo_map();
  EXPECT_EQ(map.tempos, (std::vector<TempoEvent>{{0, 120.0}}));
  EXPECT_EQ(map.meters, (std::vector<MeterEvent>{{0, 4, 4}}));
  EXPECT_EQ(tempo_times(map), std::vector<double>{0.0});

  const auto built = new_tempo_map(90.0, 6, 8);
  ASSERT_TRUE(built);
  EXPECT_EQ(built->tempos, (std::vector<TempoEvent>{{0, 90.0}}));
  EXPECT_EQ(built->meters, (std::vector<MeterEvent>{{0, 6, 8}}));
  EXPECT_EQ(new_tempo_map(1001.0, 4, 4).error().text(), "invalid tempo 1001");
  EXPECT_EQ(new_tempo_map(120.0, 4, 3).error().text(), "invalid meter 4/3");
}

TEST(TempoMap, TicksAndSamplesAcrossTempoChanges) {
  const TempoMapData two = map_of({{0, 120.0}, {3840, 60.0}}, {{0, 4, 4}});
  EXPECT_EQ(tempo_times(two), (std::vector<double>{0.0, 32.0}));
  struct Case {
    const TempoMapData* map;
    std::uint32_t rate;
    std::int64_t tick, samples;
  };
  const TempoMapData def = default_tempo_map();
  const Case cases[] = {
      {&def, 48000, 960, 24000},   {&def, 48000, 0, 0},          {&def, 48000, -960, -24000},
      {&two, 48000, 3840, 96000},  {&two, 48000, 4800, 144000},  {&two, 48000, 7680, 288000},
      {&def, 24000, 1, 13},        {&def, 24000, -1, -13},  // 12.5 rounds away from zero
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tick_to_samples(*c.map, c.tick, c.rate), c.samples) << c.tick;
    EXPECT_EQ(samples_to_tick(*c.map, c.samples, c.rate), c.tick) << c.samples;
  }
  // Saturation instead of wrapping, and a rate of 0.
  EXPECT_EQ(tick_to_samples(def, kMax, 48000), kMax);
  EXPECT_EQ(tick_to_samples(def, kMin, 48000), kMin);
  EXPECT_EQ(samples_to_tick(def, 0, 0), 0);
  EXPECT_EQ(samples_to_tick(def, 5, 0), kMax);
  EXPECT_EQ(samples_to_tick(def, -5, 0), kMin);
}

TEST(TempoMap, EmptyListsRunAt120And44) {
  const TempoMapData empty = map_of({}, {});
  EXPECT_EQ(tick_to_samples(empty, 960, 48000), 24000);
  EXPECT_EQ(samples_to_tick(empty, 24000, 48000), 960);
  EXPECT_EQ(bar_beat_at(empty, 5000), bbt(1, 1, 0));
  EXPECT_EQ(bar_beat_at(empty, -1), bbt(0, 4, 959));
  EXPECT_EQ(bar_start_tick(empty, 7), 0);
  EXPECT_EQ(bar_start_tick(empty, 0), -3840);
}

TEST(TempoMap, TempoInForce) {
  EXPECT_EQ(tempo_in_force(map_of({}, {}), 500), 120.0);
  // A map whose first event lies after tick 0 uses that event before it too.
  const TempoMapData map = map_of({{960, 90.0}, {1920, 140.0}}, {});
  EXPECT_EQ(tempo_in_force(map, 0), 90.0);
  EXPECT_EQ(tempo_in_force(map, 1919), 90.0);
  EXPECT_EQ(tempo_in_force(map, 1920), 140.0);
  EXPECT_EQ(tempo_in_force(map, 1 << 30), 140.0);
}

TEST(TempoMap, BarsBeatsInFourFour) {
  const TempoMapData map = default_tempo_map();
  struct Case {
    std::int64_t tick;
    BarBeatTick at;
  };
  const Case cases[] = {
      {0, bbt(1, 1, 0)},       {3839, bbt(1, 4, 959)},  {3840, bbt(2, 1, 0)},
      {-1, bbt(0, 4, 959)},    {-3840, bbt(0, 1, 0)},   {-3841, bbt(-1, 4, 959)},
      {kMin, bbt(-2401919801264264, 2, 832)},
  };
  for (const auto& c : cases) EXPECT_EQ(bar_beat_at(map, c.tick), c.at) << c.tick;
  EXPECT_EQ(bar_start_tick(map, 0), -3840);
  EXPECT_EQ(bar_start_tick(map, -1), -7680);
  EXPECT_EQ(bar_start_tick(map, 3), 7680);
  EXPECT_EQ(bar_start_tick(map, kMin), kMin);
  EXPECT_EQ(bar_start_tick(map, kMax), kMax);
}

TEST(TempoMap, MeterChangeInsideABarEndsItEarly) {
  const TempoMapData map = map_of({{0, 120.0}}, {{0, 4, 4}, {5760, 3, 4}});
  EXPECT_EQ(bar_beat_at(map, 5000), bbt(2, 2, 200));
  EXPECT_EQ(bar_beat_at(map, 5760), bbt(3, 1, 0));
  EXPECT_EQ(bar_beat_at(map, 8640), bbt(4, 1, 0));
  EXPECT_EQ(bar_start_tick(map, 2), 3840);
  EXPECT_EQ(bar_start_tick(map, 3), 5760);
  EXPECT_EQ(bar_start_tick(map, 4), 8640);
  // Before tick 0 the meter in force at tick 0 counts backwards.
  const TempoMapData six_eight = map_of({{0, 120.0}}, {{0, 6, 8}, {2880, 4, 4}});
  EXPECT_EQ(bar_beat_at(six_eight, -1), bbt(0, 6, 479));
  EXPECT_EQ(bar_start_tick(six_eight, 0), -2880);
}

TEST(TempoMap, BarsBeatsToSamples) {
  const TempoMapData map = default_tempo_map();
  struct Case {
    BarBeatTick at;
    std::int64_t samples;
  };
  const Case cases[] = {
      {bbt(2, 1, 0), 96000},  {bbt(1, 5, 0), 96000},  // beats run on into the next bar
      {bbt(1, 0, 0), 0},      {bbt(1, -7, 0), 0},     // beats below 1 count as beat 1
      {bbt(1, 2, 480), 36000}, {bbt(0, 1, 0), -96000},
      {bbt(1, kMin, 0), 0},   {bbt(1, kMax, 0), kMax},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bars_beats_to_samples(map, c.at, 48000), c.samples) << c.at.bar << "|" << c.at.beat;
  EXPECT_EQ(samples_to_bars_beats(map, 96000 + 36000, 48000), bbt(2, 2, 480));
}

TEST(TempoMap, SetTempo) {
  TempoMapData map = default_tempo_map();
  ASSERT_TRUE(set_tempo_at(map, -100, 90.0));
  EXPECT_EQ(map.tempos, (std::vector<TempoEvent>{{0, 90.0}}));
  ASSERT_TRUE(set_tempo_at(map, 3840, 1000.0));
  ASSERT_TRUE(set_tempo_at(map, 1920, 5.0));
  EXPECT_EQ(map.tempos, (std::vector<TempoEvent>{{0, 90.0}, {1920, 5.0}, {3840, 1000.0}}));
  EXPECT_EQ(tempo_times(map).size(), 3u);

  const TempoMapData before = map;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double bpm;
    const char* text;
  };
  const Case refused[] = {{4.9, "invalid tempo 4.9"},
                          {1000.5, "invalid tempo 1000.5"},
                          {nan, "invalid tempo NaN"},
                          {std::numeric_limits<double>::infinity(), "invalid tempo inf"}};
  for (const auto& c : refused) {
    const auto r = set_tempo_at(map, 0, c.bpm);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), c.text);
  }
  EXPECT_EQ(map, before);
}

TEST(TempoMap, EditingTheEventsRebuildsWhatIsDerived) {
  TempoMapData map = default_tempo_map();
  map.tempos.edit([](std::vector<TempoEvent>& t) { t.push_back({3840, 60.0}); });
  EXPECT_EQ(tempo_times(map), (std::vector<double>{0.0, 32.0}));
  EXPECT_EQ(tick_to_samples(map, 4800, 48000), 144000);
  map.tempos.edit([](std::vector<TempoEvent>& t) { t[0].bpm = 60.0; });
  EXPECT_EQ(tempo_times(map), (std::vector<double>{0.0, 64.0}));
  EXPECT_EQ(samples_to_tick(map, 192000, 48000), 3840);
  map.tempos = {TempoEvent{0, 120.0}};
  EXPECT_EQ(tempo_times(map), std::vector<double>{0.0});

  map.meters.edit([](std::vector<MeterEvent>& m) { m.push_back({5760, 3, 4}); });
  EXPECT_EQ(bar_start_tick(map, 4), 8640);
  map.meters.edit([](std::vector<MeterEvent>& m) { m[0] = {0, 2, 4}; });
  EXPECT_EQ(bar_beat_at(map, 5760), bbt(4, 1, 0));  // three bars of 2/4 before the change
  EXPECT_EQ(bar_start_tick(map, 4), 5760);
  // The same events make equal maps, whatever edits led to them.
  EXPECT_EQ(map, map_of({{0, 120.0}}, {{0, 2, 4}, {5760, 3, 4}}));
}

TEST(TempoMap, EditedTicksStayInTheStoredRange) {
  // A tick past 2^40 would be dropped when the saved document is read back.
  TempoMapData map = default_tempo_map();
  ASSERT_TRUE(set_tempo_at(map, kMax, 100.0));
  ASSERT_TRUE(set_meter_at(map, kMax, 3, 4));
  EXPECT_EQ(map.tempos.back().tick, kMaxMapTick);
  EXPECT_LE(map.meters.back().tick, kMaxMapTick);
  TempoMapData reread = map;
  normalise_tempo_map(reread);
  EXPECT_EQ(reread, map);
  ASSERT_TRUE(set_meter_at(map, kMin, 2, 4));
  EXPECT_EQ(map.meters.front(), (MeterEvent{0, 2, 4}));
}

TEST(TempoMap, ScaleTempos) {
  TempoMapData map = map_of({{0, 120.0}, {3840, 60.0}}, {{0, 4, 4}});
  ASSERT_TRUE(scale_tempos(map, 0.5));
  EXPECT_EQ(map.tempos, (std::vector<TempoEvent>{{0, 60.0}, {3840, 30.0}}));
  EXPECT_EQ(tempo_times(map), (std::vector<double>{0.0, 64.0}));

  const TempoMapData before = map;
  const auto r = scale_tempos(map, 20.0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "invalid tempo 1200");
  EXPECT_EQ(map, before);
  EXPECT_EQ(scale_tempos(map, 0.1).error().text(), "invalid tempo 3");  // the second event
}

TEST(TempoMap, SetMeterValidation) {
  TempoMapData map = default_tempo_map();
  const TempoMapData before = map;
  struct Case {
    std::uint32_t num, den;
    const char* text;  // nullptr: accepted
  };
  const Case cases[] = {{65, 4, "invalid meter 65/4"}, {3, 6, "invalid meter 3/6"},
                        {4, 128, "invalid meter 4/128"}, {0, 4, "invalid meter 0/4"},
                        {4, 0, "invalid meter 4/0"},     {7, 8, nullptr},
                        {1, 64, nullptr},                {64, 1, nullptr}};
  for (const auto& c : cases) {
    TempoMapData m = before;
    const auto r = set_meter_at(m, 0, c.num, c.den);
    if (c.text) {
      ASSERT_FALSE(r) << c.text;
      EXPECT_EQ(r.error().text(), c.text);
      EXPECT_EQ(m, before);
    } else {
      ASSERT_TRUE(r) << c.num << "/" << c.den;
      EXPECT_EQ(m.meters, (std::vector<MeterEvent>{{0, c.num, c.den}}));
    }
  }
}

TEST(TempoMap, SetMeterKeepsLaterBarNumbers) {
  TempoMapData map = default_tempo_map();
  ASSERT_TRUE(set_meter_at(map, 5000, 3, 4));  // lands on the bar holding the tick
  EXPECT_EQ(map.meters, (std::vector<MeterEvent>{{0, 4, 4}, {3840, 3, 4}}));

  TempoMapData five = map_of({{0, 120.0}}, {{0, 4, 4}, {15360, 3, 4}});
  ASSERT_TRUE(set_meter_at(five, 0, 2, 4));
  EXPECT_EQ(five.meters, (std::vector<MeterEvent>{{0, 2, 4}, {7680, 3, 4}}));
  EXPECT_EQ(bar_beat_at(five, 7680).bar, 5);

  // A change in bar 2 moves the changes of bars 5 and 7 onto their bars under the new lengths.
  TempoMapData more = map_of({{0, 120.0}}, {{0, 4, 4}, {15360, 3, 4}, {21120, 5, 8}});
  EXPECT_EQ(bar_beat_at(more, 21120).bar, 7);
  ASSERT_TRUE(set_meter_at(more, 4000, 7, 8));
  EXPECT_EQ(more.meters,
            (std::vector<MeterEvent>{{0, 4, 4}, {3840, 7, 8}, {3840 + 3 * 3360, 3, 4},
                                     {3840 + 3 * 3360 + 2 * 2880, 5, 8}}));
  EXPECT_EQ(bar_beat_at(more, more.meters[2].tick).bar, 5);
  EXPECT_EQ(bar_beat_at(more, more.meters[3].tick).bar, 7);
  // The map's bar index follows the edit.
  const std::vector<std::int64_t> no_index;
  const meter_index::View walked(more.meters.events(), no_index);
  for (std::int64_t bar = -2; bar < 12; ++bar)
    EXPECT_EQ(bar_start_tick(more, bar), walked.bar_start_tick(bar)) << bar;
}

TEST(TempoMap, Normalise) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TempoMapData map;
  map.tempos = {{960, 100.0}, {-5, 90.0}, {1920, 0.0}, {1920, 2000.0}, {1920, nan},
                {2880, 80.0}, {2880, 70.0}, {kMaxMapTick + 1, 60.0}};
  map.meters = {{7680, 3, 4}, {3840, 5, 8}, {3840, 6, 8}, {-1, 2, 4}, {100, 65, 4}, {200, 3, 6}};
  normalise_tempo_map(map);
  EXPECT_EQ(map.tempos, (std::vector<TempoEvent>{{0, 100.0}, {960, 100.0}, {2880, 80.0}}));
  EXPECT_EQ(map.meters, (std::vector<MeterEvent>{{0, 5, 8}, {3840, 5, 8}, {7680, 3, 4}}));
  EXPECT_EQ(tempo_times(map).size(), 3u);

  TempoMapData empty;
  normalise_tempo_map(empty);
  EXPECT_EQ(empty, default_tempo_map());
}

// Maps with the bar index and without it (the walk over every event) must agree everywhere.
TEST(TempoMap, BarIndexAgreesWithWalkingTheMeters) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 50; ++round) {
    TempoMapData map = default_tempo_map();
    const int changes = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < changes; ++i) {
      const std::uint32_t dens[] = {1, 2, 4, 8, 16, 32, 64};
      ASSERT_TRUE(set_meter_at(map, static_cast<std::int64_t>(rng() % 60000),
                               1 + static_cast<std::uint32_t>(rng() % 64), dens[rng() % 7]));
    }
    const std::vector<std::int64_t> no_index;
    const meter_index::View walked(map.meters.events(), no_index);
    for (int probe = 0; probe < 40; ++probe) {
      const std::int64_t tick = static_cast<std::int64_t>(rng() % 200000) - 20000;
      EXPECT_EQ(bar_beat_at(map, tick), walked.bar_beat_at(tick)) << tick;
      const std::int64_t bar = static_cast<std::int64_t>(rng() % 200) - 5;
      EXPECT_EQ(bar_start_tick(map, bar), walked.bar_start_tick(bar)) << bar;
      EXPECT_EQ(meter_at(map, tick), map.meters[walked.segment_of_tick(tick)]) << tick;
      // A bar's first tick reads back as beat 1, tick 0 of that bar.
      if (bar >= 1) {
        EXPECT_EQ(bar_beat_at(map, bar_start_tick(map, bar)), bbt(bar, 1, 0)) << bar;
      }
    }
  }
}

TEST(TempoMap, UnsortedMetersAreWalkedInListOrder) {
  // Not a normalised map: the walk stops at the first later event whose tick lies ahead.
  const TempoMapData map = map_of({{0, 120.0}}, {{0, 4, 4}, {7680, 3, 4}, {3840, 2, 4}});
  EXPECT_TRUE(map.meters.index().empty());
  EXPECT_EQ(bar_beat_at(map, 5000), bbt(2, 2, 200));
  EXPECT_EQ(bar_beat_at(map, 7680), bbt(5, 1, 0));
  EXPECT_EQ(meter_at(map, 8000), (MeterEvent{3840, 2, 4}));
}

}  // namespace
}  // namespace tessaphon::time
