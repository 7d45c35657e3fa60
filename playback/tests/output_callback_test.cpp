#include "tessaphon/playback/output_callback.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render_fixture.hpp"
#include "tessaphon/playback/playback.hpp"

namespace tessaphon::playback {
namespace {

using testing::block_log;
using testing::RenderRig;
using testing::session_with;

OutputCallback callback_for(RenderRig& rig, std::uint64_t channels, double rate = 48000.0) {
  return new_output_callback(std::move(rig.state), rig.transport, channels, rate);
}

TEST(OutputCallback, RendersLongBuffersInPiecesAndCountsOneCallback) {
  RenderRig rig(session_with(48000, tssn::ChannelVariant::Stereo));
  OutputCallback cb = callback_for(rig, 2);
  std::vector<float> buffer(20000);
  output_callback_f32(cb, buffer);
  EXPECT_EQ(cb.health->renders.load(), 2u);  // 16384 and 3616 samples
  EXPECT_EQ(cb.health->callbacks.load(), 1u);
  std::vector<float> one(1);
  output_callback_f32(cb, one);
  EXPECT_EQ(cb.health->renders.load(), 3u);
  EXPECT_EQ(cb.health->callbacks.load(), 2u);
}

TEST(OutputCallback, MeasuresLoadAndKeepsTheWorst) {
  RenderRig rig(session_with(48000, tssn::ChannelVariant::Stereo));
  OutputCallback cb = callback_for(rig, 2, 48000.0);
  const std::size_t samples = 2 * 480;  // 10 ms
  struct Step {
    double seconds;
    std::uint32_t worst;
    std::uint64_t late;
  };
  const Step steps[] = {
      {0.010, 1000, 0},   // exactly the buffer's duration is not late
      {0.015, 1500, 1},
      {0.001, 1500, 1},   // a lighter callback leaves the worst alone
      {1e9, 4294967295u, 2},
  };
  for (const Step& s : steps) {
    count_callback(cb, samples, s.seconds);
    EXPECT_EQ(cb.health->worst_load.load(), s.worst) << s.seconds;
    EXPECT_EQ(cb.health->late_callbacks.load(), s.late) << s.seconds;
  }
  EXPECT_EQ(cb.health->worst_load.exchange(0), 4294967295u);
  count_callback(cb, samples, 0.002);
  EXPECT_EQ(cb.health->worst_load.load(), 200u);
  count_callback(cb, 1, 5.0);  // shorter than a frame: counted, no load
  EXPECT_EQ(cb.health->worst_load.load(), 200u);
  EXPECT_EQ(cb.health->callbacks.load(), 6u);
}

TEST(OutputCallback, ConvertsToIntegerSamples) {
  struct Case {
    float in;
    std::int32_t i32;
    std::int16_t i16;
  };
  const Case cases[] = {
      {1.0f, 2147483647, 32767},
      {-1.0f, -2147483647 - 1, -32768},
      {0.99999f, 2147462144, 32767},  // 32767.67 truncates
      {0.5f, 1073741824, 16384},
      {-0.50001f, -1073763328, -16384},
      {std::numeric_limits<float>::quiet_NaN(), 0, 0},
      {4.0f, 2147483647, 32767},
      {-std::numeric_limits<float>::infinity(), -2147483647 - 1, -32768},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_i32_sample(c.in), c.i32) << c.in;
    EXPECT_EQ(to_i16_sample(c.in), c.i16) << c.in;
  }
}

TEST(OutputCallback, AFailingRenderPlaysSilenceForTheRestOfItsLife) {
  RenderRig rig(session_with(48000, tssn::ChannelVariant::Stereo));
  rig.engine_tx.send(message::Play{std::nullopt, false, 0, 0, 0});
  OutputCallback cb = callback_for(rig, 2);
  block_log().channel_values = {0.5f, 0.5f};
  std::vector<std::int16_t> buffer(64, 7);
  output_callback_i16(cb, buffer);
  EXPECT_EQ(buffer[10], 16384);
  block_log().fail = true;
  output_callback_i16(cb, buffer);
  EXPECT_TRUE(cb.health->render_failed.load());
  EXPECT_TRUE(std::ranges::all_of(buffer, [](std::int16_t v) { return v == 0; }));
  block_log().fail = false;
  cb.transport->playing.store(true);  // a play request is undone by the next piece
  output_callback_i16(cb, buffer);
  EXPECT_FALSE(cb.transport->playing.load());
  EXPECT_TRUE(std::ranges::all_of(buffer, [](std::int16_t v) { return v == 0; }));
  EXPECT_EQ(cb.health->renders.load(), 3u);
  EXPECT_EQ(cb.health->callbacks.load(), 3u);
}

TEST(OutputErrors, CountUnderrunsAndLatchDeviceLoss) {
  AudioHealth health;
  output_error_callback(health, {audio_io::StreamErrorKind::BufferUnderrun, "underrun"});
  EXPECT_EQ(health.xruns.load(), 1u);
  EXPECT_FALSE(health.stream_lost.load());
  output_error_callback(health, {audio_io::StreamErrorKind::DeviceNotAvailable, "gone"});
  EXPECT_TRUE(health.stream_lost.load());
  EXPECT_EQ(health.xruns.load(), 1u);
  output_error_callback(health, {audio_io::StreamErrorKind::Other, "busy"});
  EXPECT_EQ(health.xruns.load(), 1u);
}

TEST(AudioHealthCheck, ReportsTheFirstIssueOnceAndNoStallWhileStoppedOrSilent) {
  using namespace std::chrono_literals;
  PlaybackHandle handle = start_silent_playback(session_with(48000, tssn::ChannelVariant::Stereo));
  const auto t0 = std::chrono::steady_clock::now();
  handle.transport().playing.store(true);
  EXPECT_EQ(check_audio_health_at(handle, t0), std::nullopt);
  EXPECT_EQ(check_audio_health_at(handle, t0 + 5s), std::nullopt);  // the clock never stalls
  handle.health().render_failed.store(true);
  EXPECT_EQ(check_audio_health_at(handle, t0 + 6s), AudioIssue::RenderFailed);
  handle.health().stream_lost.store(true);
  EXPECT_EQ(check_audio_health_at(handle, t0 + 7s), std::nullopt);  // once per handle
}

TEST(KnownTracks, GiveTheIdsThatLeft) {
  PlaybackMainSide main_side;
  const auto with_ids = [](std::vector<std::uint64_t> ids) {
    auto session = std::make_shared<tssn::Session>(tssn::new_session());
    std::vector<tssn::Track> tracks;
    for (std::uint64_t id : ids) {
      tssn::Track t;
      t.id = id;
      tracks.push_back(t);
    }
    session->tracks = tssn::TrackList(std::move(tracks));
    return session;
  };
  auto session = with_ids({4, 9, 12});
  EXPECT_TRUE(update_known_tracks(main_side, *session).empty());
  session = with_ids({9});
  EXPECT_EQ(update_known_tracks(main_side, *session), (std::vector<std::uint64_t>{4, 12}));
  EXPECT_TRUE(update_known_tracks(main_side, *session).empty());
}

}  // namespace
}  // namespace tessaphon::playback
