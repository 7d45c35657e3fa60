#include "tessaphon/playback/capture_ring.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tessaphon/playback/input_monitor.hpp"

namespace tessaphon::playback {
namespace {

TEST(CaptureRing, HoldsAboutFourSecondsRoundedUpAndCapped) {
  struct Case {
    std::uint32_t rate;
    std::uint64_t channels;
    std::uint64_t capacity;
  };
  const Case cases[] = {
      {48000, 2, 524288},
      {48000, 0, 262144},               // no channels counts as one
      {0, 1, 2},                        // never below two samples
      {192000, 64, std::uint64_t{1} << 25},  // capped
      {48000, std::uint64_t{1} << 40, std::uint64_t{1} << 25},  // a huge channel count cannot overflow
  };
  for (const Case& c : cases) EXPECT_EQ(capture_ring_capacity(c.rate, c.channels), c.capacity) << c.rate << "/" << c.channels;
}

TEST(CaptureRing, LostInputIsCountedAndPaidBackAsSilence) {
  auto ring = CaptureRing::with_capacity(8);
  std::uint64_t owed = 0;
  const float six[] = {1, 2, 3, 4, 5, 6};
  ring->store_chunk(six, owed);
  const float four[] = {7, 8, 9, 10};
  ring->store_chunk(four, owed);  // room for two: two are lost
  EXPECT_EQ(ring->dropped.load(), 2u);
  EXPECT_EQ(owed, 2u);
  std::vector<float> drained;
  ring->drain_into(drained);
  EXPECT_EQ(drained, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
  const float next[] = {11, 12, 13, 14};
  ring->store_chunk(next, owed);
  drained.clear();
  ring->drain_into(drained);
  EXPECT_EQ(drained, (std::vector<float>{0, 0, 11, 12, 13, 14}));
  EXPECT_EQ(owed, 0u);
}

TEST(CaptureRing, ADebtLargerThanTheRoomLosesTheWholeChunk) {
  auto ring = CaptureRing::with_capacity(8);
  std::uint64_t owed = 10;
  const float chunk[] = {1, 2, 3};
  ring->store_chunk(chunk, owed);
  EXPECT_EQ(ring->waiting(), 8u);  // the room went to silence
  EXPECT_EQ(owed, 2u + 3u);
  EXPECT_EQ(ring->dropped.load(), 3u);
}

TEST(CaptureRing, NonFiniteSamplesAreStoredAsZero) {
  auto ring = CaptureRing::with_capacity(8);
  std::uint64_t owed = 0;
  const float chunk[] = {std::numeric_limits<float>::infinity(), std::nanf(""), 0.5f};
  ring->store_chunk(chunk, owed);
  std::vector<float> drained;
  ring->drain_into(drained);
  EXPECT_EQ(drained, (std::vector<float>{0.0f, 0.0f, 0.5f}));
}

TEST(CaptureRing, SkippingToTheWriteIndexDropsStaleInput) {
  auto ring = CaptureRing::with_capacity(16);
  std::uint64_t owed = 0;
  const float chunk[] = {1, 2, 3};
  ring->store_chunk(chunk, owed);
  ring->skip_to_write();
  std::vector<float> drained;
  ring->drain_into(drained);
  EXPECT_TRUE(drained.empty());
}

std::vector<float> read_frames(InputMonitor& m, std::size_t buffers, std::uint64_t frames, std::uint32_t rate) {
  std::vector<std::vector<float>> out(buffers, std::vector<float>(frames, -9.0f));
  std::vector<std::span<float>> views(out.begin(), out.end());
  read_input_monitor(m, views, frames, rate);
  std::vector<float> flat;
  for (auto& b : out) flat.insert(flat.end(), b.begin(), b.end());
  return flat;
}

TEST(InputMonitor, ReadsTwoOutputFramesPerInputFrameAtTwiceTheRate) {
  auto m = new_input_monitor(1, 48000);
  const float in[] = {0.0f, 1.0f, 2.0f, 3.0f};
  push_input_monitor(*m, in);
  EXPECT_EQ(read_frames(*m, 1, 6, 96000), (std::vector<float>{0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f}));
}

TEST(InputMonitor, ASingleFrameGivesSilenceAndKeepsThePhase) {
  auto m = new_input_monitor(2, 48000);
  const float one[] = {0.5f, 0.5f};
  push_input_monitor(*m, one);
  EXPECT_EQ(read_frames(*m, 2, 2, 48000), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(m->phase, 0.0);
}

TEST(InputMonitor, ChannelsBeyondTheMonitorStaySilent) {
  auto m = new_input_monitor(2, 48000);
  const float in[] = {0.25f, -0.25f, 0.25f, -0.25f};
  push_input_monitor(*m, in);
  EXPECT_EQ(read_frames(*m, 4, 1, 48000), (std::vector<float>{0.25f, -0.25f, 0.0f, 0.0f}));
}

TEST(InputMonitor, KeepsOnlyTheNewestHalfSecond) {
  auto m = new_input_monitor(2, 48000);
  std::vector<float> two_seconds(2 * 96000);
  for (std::size_t i = 0; i < two_seconds.size(); ++i) two_seconds[i] = static_cast<float>(i);
  for (std::size_t at = 0; at < two_seconds.size(); at += 16384)
    push_input_monitor(*m, std::span(two_seconds).subspan(at, std::min<std::size_t>(16384, two_seconds.size() - at)));
  ASSERT_EQ(m->queue.size(), 48000u);
  EXPECT_EQ(m->queue[0], two_seconds[two_seconds.size() - 48000]);
  EXPECT_EQ(m->queue[47999], two_seconds.back());
}

TEST(InputMonitor, ARateOfZeroStepsOneFrameAndKeepsHalfASecondAt48k) {
  auto m = new_input_monitor(1, 0);
  EXPECT_EQ(m->limit, 24000u);
  const float in[] = {1.0f, 2.0f, std::nanf("")};
  push_input_monitor(*m, in);
  EXPECT_EQ(read_frames(*m, 1, 3, 48000), (std::vector<float>{1.0f, 2.0f, 0.0f}));
}

}  // namespace
}  // namespace tessaphon::playback
