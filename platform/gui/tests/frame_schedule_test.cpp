// The loop's timing decisions on a made-up clock: when passes run, how long the loop sleeps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "frame_schedule.hpp"

namespace {

using namespace std::chrono_literals;
using tessaphon::gui::FrameSchedule;
using tessaphon::gui::wait_milliseconds;
using ::testing::ElementsAre;
using TimePoint = FrameSchedule::TimePoint;
using Duration = FrameSchedule::Duration;

constexpr TimePoint kStart{1000s};
constexpr Duration kFrame = 10ms;

std::chrono::milliseconds since_start(TimePoint t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t - kStart);
}

// Drives the schedule as the event loop does, with no input: sleeps for what it allows, runs a
// pass when one is due and lets the pass ask for more. Records when passes and saves ran.
struct Simulation {
  FrameSchedule schedule{kStart, 30s, kFrame};
  TimePoint now = kStart;
  std::vector<std::chrono::milliseconds> passes;
  std::vector<std::chrono::milliseconds> saves;
  int wakes = 0;  // times the loop woke up, whether or not anything was due

  void run_until(TimePoint end, const std::function<void(Simulation&)>& pass = {}) {
    while (now < end) {
      const Duration wait = schedule.wait(now);
      ASSERT_LE(wait, FrameSchedule::kMaxWait);
      now = std::min(now + wait, end);
      ++wakes;
      if (schedule.save_due(now)) {
        saves.push_back(since_start(now));
        schedule.saved(now, 30s);
      }
      if (!schedule.pass_due(now)) continue;
      schedule.pass_begins(now);
      passes.push_back(since_start(now));
      if (pass) pass(*this);
    }
  }
};

TEST(FrameSchedule, FirstPassRunsAtOnceAndThenTheLoopSleepsInBoundedWaits) {
  Simulation sim;
  sim.run_until(kStart + 10s);
  EXPECT_THAT(sim.passes, ElementsAre(0ms));
  // Idle: one wake-up a second, no pass.
  EXPECT_LE(sim.wakes, 12);
}

TEST(FrameSchedule, RepaintAfterHalfASecondRunsOnePassThenNone) {
  Simulation sim;
  bool asked = false;
  sim.run_until(kStart + 5s, [&asked](Simulation& s) {
    if (asked) return;
    asked = true;
    s.schedule.repaint_at(s.now + 500ms);
  });
  EXPECT_THAT(sim.passes, ElementsAre(0ms, 500ms));
}

TEST(FrameSchedule, TheEarliestOfSeveralTimesCountsAndLaterOnesStayDue) {
  Simulation sim;
  sim.run_until(kStart + 1ms);
  sim.schedule.repaint_at(kStart + 800ms);
  sim.schedule.repaint_at(kStart + 300ms);
  sim.run_until(kStart + 2s);
  // The later time was folded into the earlier one: no pass at 800 ms.
  EXPECT_THAT(sim.passes, ElementsAre(0ms, 300ms));

  // A pass that input brings earlier leaves an asked-for time due.
  sim.schedule.repaint_at(kStart + 2500ms);
  sim.now = kStart + 2100ms;
  sim.schedule.input();
  sim.run_until(kStart + 4s);
  EXPECT_THAT(sim.passes, ElementsAre(0ms, 300ms, 2100ms, 2500ms));
}

TEST(FrameSchedule, InputRunsAPassAtOnce) {
  Simulation sim;
  sim.run_until(kStart + 2s);
  sim.schedule.input();
  EXPECT_EQ(sim.schedule.wait(sim.now), Duration::zero());
  EXPECT_TRUE(sim.schedule.pass_due(sim.now));
  // Input right after a pass is not held back by the frame interval.
  sim.schedule.pass_begins(sim.now);
  sim.schedule.input();
  EXPECT_TRUE(sim.schedule.pass_due(sim.now + 1ms));
}

TEST(FrameSchedule, PassesThatAskForTheNextRunAtTheFrameRate) {
  Simulation sim;
  int left = 5;
  sim.run_until(kStart + 1s, [&left](Simulation& s) {
    if (left-- > 0) s.schedule.repaint_now();
  });
  EXPECT_THAT(sim.passes, ElementsAre(0ms, 10ms, 20ms, 30ms, 40ms, 50ms));

  // So does a delay shorter than a frame, or none.
  Simulation eager;
  int more = 2;
  eager.run_until(kStart + 1s, [&more](Simulation& s) {
    if (more-- > 0) s.schedule.repaint_at(s.now);
  });
  EXPECT_THAT(eager.passes, ElementsAre(0ms, 10ms, 20ms));
}

TEST(FrameSchedule, ARequestFromAnotherThreadAfterALongIdleRunsAtOnce) {
  Simulation sim;
  sim.run_until(kStart + 3s);
  sim.schedule.repaint_now();
  EXPECT_EQ(sim.schedule.wait(sim.now), Duration::zero());
  sim.run_until(kStart + 5s);
  EXPECT_THAT(sim.passes, ElementsAre(0ms, 3000ms));
}

TEST(FrameSchedule, SavesComeOnTheirIntervalWithoutAPass) {
  Simulation sim;
  sim.run_until(kStart + 65s);
  EXPECT_THAT(sim.saves, ElementsAre(30s, 60s));
  EXPECT_THAT(sim.passes, ElementsAre(0ms));
}

TEST(FrameSchedule, WaitsRoundUpToWholeMilliseconds) {
  struct Case {
    Duration wait;
    int ms;
  };
  const Case cases[] = {
      {Duration::zero(), 0}, {-5ms, 0}, {1ns, 1}, {999us, 1}, {1ms, 1}, {1001us, 2}, {1s, 1000},
  };
  for (const auto& c : cases) EXPECT_EQ(wait_milliseconds(c.wait), c.ms) << c.wait.count();
}

}  // namespace
