#include "tessaphon/desktop_ui/playback_driver.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "tessaphon/midi_in/testing/fake_backend.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::desktop_ui {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Kind = engine::TransportRequestKind;

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    midi_.ports = {{{20, 0}, "Keys:Keys 20:0", false}};
    driver_.midi_backend = &midi_;
  }
  // Frames until `done`, at most a few seconds of the silent clock.
  template <typename Done>
  bool frames_until(Done done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      drive_playback(driver_, engine_, &playback_, t0_);
      std::this_thread::sleep_for(2ms);
    }
    return done();
  }
  midi_in::testing::FakeBackend midi_;
  PlaybackDriver driver_;
  engine::Engine engine_ = engine::engine_new(tssn::new_session());
  playback::PlaybackHandle playback_ = playback::start_silent_playback(engine_.shared_session());
  Clock::time_point t0_ = Clock::now();
};

TEST_F(DriverTest, CarriesOutTransportRequestsAndReportsTheTransportBack) {
  engine_.transport_requests.push_back({Kind::PlayFrom, 4800});
  drive_playback(driver_, engine_, &playback_, t0_);
  EXPECT_TRUE(engine_.transport_requests.empty());
  EXPECT_TRUE(engine_.transport.playing);
  ASSERT_TRUE(frames_until([&] { return engine_.transport.position > 4800 + 480; }));
  engine_.transport_requests.push_back({Kind::Stop, 0});
  drive_playback(driver_, engine_, &playback_, t0_);
  EXPECT_FALSE(engine_.transport.playing);
  // The stop reaches the clock's thread a little later; on a loaded machine a block may still
  // move the position after the request went out, so wait until it holds still.
  ASSERT_TRUE(frames_until([&] {
    const std::int64_t before = engine_.transport.position;
    std::this_thread::sleep_for(20ms);
    drive_playback(driver_, engine_, &playback_, t0_);
    return engine_.transport.position == before;
  }));
  const std::int64_t stopped_at = engine_.transport.position;
  std::this_thread::sleep_for(30ms);
  drive_playback(driver_, engine_, &playback_, t0_);
  EXPECT_EQ(engine_.transport.position, stopped_at);  // stopped, the position stands
  engine_.transport_requests.push_back({Kind::Locate, 96000});
  drive_playback(driver_, engine_, &playback_, t0_);
  EXPECT_EQ(engine_.transport.position, 96000);
}

TEST_F(DriverTest, SendsTheSessionOnlyWhenTheRevisionMoved) {
  drive_playback(driver_, engine_, &playback_, t0_);
  EXPECT_EQ(driver_.sent_revision, engine_.revision());
  const std::uint64_t before = engine_.revision();
  engine_.session_mut().name = "Renamed";
  EXPECT_NE(engine_.revision(), before);
  drive_playback(driver_, engine_, &playback_, t0_);
  EXPECT_EQ(driver_.sent_revision, engine_.revision());
}

TEST_F(DriverTest, MakesTheMidiInputsOnceAndRefreshesThemEveryTwoSeconds) {
  drive_playback(driver_, engine_, &playback_, t0_);
  ASSERT_TRUE(driver_.midi_inputs.has_value());
  EXPECT_EQ(driver_.midi_inputs->inputs().size(), 1u);
  midi_.ports.push_back({{24, 0}, "Pads:Pads 24:0", false});
  drive_playback(driver_, engine_, &playback_, t0_ + 1s);
  EXPECT_EQ(driver_.midi_inputs->inputs().size(), 1u);
  drive_playback(driver_, engine_, &playback_, t0_ + 2s);
  EXPECT_EQ(driver_.midi_inputs->inputs().size(), 2u);
  EXPECT_EQ(midi_.open_connections(), 2u);
}

TEST(PlaybackDriver, DoesNothingWithoutPlayback) {
  PlaybackDriver driver;
  engine::Engine engine = engine::engine_new(tssn::new_session());
  engine.transport_requests.push_back({Kind::Play, 0});
  drive_playback(driver, engine, nullptr, Clock::now());
  EXPECT_EQ(engine.transport_requests.size(), 1u);
  EXPECT_FALSE(driver.midi_inputs.has_value());
}

}  // namespace
}  // namespace tessaphon::desktop_ui
