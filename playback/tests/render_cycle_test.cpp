#include "tessaphon/playback/render_cycle.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "render_fixture.hpp"

namespace tessaphon::playback {
namespace {

using testing::block_log;
using testing::RenderRig;
using testing::session_with;
using V = tssn::ChannelVariant;

TEST(RenderCycle, RendersBlocksOfAtMost512AtEqualRates) {
  struct Case {
    std::size_t frames;
    std::vector<std::uint64_t> blocks;
  };
  const Case cases[] = {{256, {256}}, {1024, {512, 512}}, {100, {100}}};
  for (const Case& c : cases) {
    RenderRig rig(session_with(48000, V::Stereo));
    rig.engine_tx.send(message::Play{std::nullopt, false, 0, 0, 1000});
    rig.render(c.frames * 2, 2);
    EXPECT_EQ(block_log().lengths, c.blocks) << c.frames;
    EXPECT_EQ(rig.transport->position.load(), 1000 + c.frames);
    EXPECT_TRUE(rig.transport->playing.load());
  }
}

TEST(RenderCycle, ConvertsRateAndSpeedIntoBlockSizes) {
  struct Case {
    std::uint32_t session_rate;
    double device_rate;
    std::uint32_t speed_permille;
    std::uint64_t first_block;  // for a 256-frame device buffer
  };
  const Case cases[] = {
      {48000, 44100, 1000, 279},  // ceil(256 x 1.0884)
      {48000, 48000, 500, 128},
      {48000, 48000, 50, 26},     // below 0.1 acts as 0.1: ceil(25.6)
      {48000, 48000, 5000, 512},  // above 4.0 acts as 4.0, capped at 512
  };
  for (const Case& c : cases) {
    RenderRig rig(session_with(c.session_rate, V::Stereo), c.device_rate);
    rig.transport->speed_permille.store(c.speed_permille);
    rig.engine_tx.send(message::Play{std::nullopt, false, 0, 0, 0});
    rig.render(512, 2);
    ASSERT_FALSE(block_log().lengths.empty());
    EXPECT_EQ(block_log().lengths.front(), c.first_block) << c.session_rate << " " << c.speed_permille;
  }
}

TEST(RenderCycle, LoopsOnlyFrom65SamplesAndEndsABlockAtTheLoopEnd) {
  RenderRig short_loop(session_with(48000, V::Stereo));
  short_loop.engine_tx.send(message::Play{std::nullopt, true, 1000, 1064, 1000});
  short_loop.render(256 * 2, 2);
  EXPECT_EQ(short_loop.transport->position.load(), 1256u);  // 64 samples: no loop

  RenderRig rig(session_with(48000, V::Stereo));
  rig.engine_tx.send(message::Play{std::nullopt, true, 1000, 1100, 1000});
  rig.render(256 * 2, 2);
  EXPECT_EQ(block_log().positions, (std::vector<std::uint64_t>{1000, 1000, 1000}));
  EXPECT_EQ(block_log().lengths, (std::vector<std::uint64_t>{100, 100, 100}));
  rig.engine_tx.send(message::Play{std::nullopt, true, 1100, 1000, 1000});  // end before start
  rig.render(600 * 2, 2);
  EXPECT_EQ(rig.transport->position.load(), 1000u + 2 * 512);  // whole blocks, no loop
}

TEST(RenderCycle, StopsAtTheStopPointWithSilenceAfterIt) {
  RenderRig rig(session_with(48000, V::Stereo));
  block_log().channel_values = {0.5f, 0.5f};
  rig.engine_tx.send(message::Play{1100, false, 0, 0, 1000});
  const std::vector<float> out = rig.render(256 * 2, 2);
  EXPECT_EQ(out[2 * 99], 0.5f);
  EXPECT_EQ(out[2 * 100], 0.0f);
  EXPECT_EQ(out.back(), 0.0f);
  EXPECT_FALSE(rig.transport->playing.load());
  EXPECT_EQ(rig.transport->position.load(), 1100u);
}

TEST(RenderCycle, FoldsDownToTheDevicesChannels) {
  struct Case {
    const char* what;
    V variant;
    std::vector<float> values;
    std::uint64_t device_channels;
    std::vector<float> frame;
  };
  constexpr float h = 0.70710677f;
  const std::vector<Case> cases{
      {"5.1 on stereo: C to both, LFE dropped, surrounds to their side", V::Surround51,
       {0.1f, 0.2f, 0.3f, 0.9f, 0.4f, 0.5f}, 2, {0.1f + 0.3f * h + 0.4f * h, 0.2f + 0.3f * h + 0.5f * h}},
      {"stereo on mono: the mean", V::Stereo, {0.2f, 0.6f}, 1, {0.4f}},
      {"stereo on four channels: the rest silent", V::Stereo, {0.2f, 0.6f}, 4, {0.2f, 0.6f, 0.0f, 0.0f}},
      {"clamped", V::Lcr, {0.9f, 0.0f, 0.9f}, 2, {1.0f, 0.9f * h}},
      {"not-a-number is written as 0", V::Stereo, {std::nanf(""), 2.0f}, 2, {0.0f, 1.0f}},
      {"first-order ambisonics: W to both sides", V::Ambisonics, {0.4f, 0.9f, 0.9f, 0.9f}, 2, {0.4f * h, 0.4f * h}},
  };
  for (const Case& c : cases) {
    RenderRig rig(session_with(48000, c.variant, 1));
    block_log().channel_values = c.values;
    rig.engine_tx.send(message::Play{std::nullopt, false, 0, 0, 0});
    const std::vector<float> out = rig.render(c.device_channels * 4, c.device_channels);
    for (std::size_t k = 0; k < c.frame.size(); ++k) EXPECT_FLOAT_EQ(out[c.device_channels + k], c.frame[k]) << c.what << " " << k;
  }
}

TEST(RenderCycle, IdlesWithSilenceWhenStoppedAndNothingIsMonitored) {
  RenderRig rig(session_with(48000, V::Stereo));
  block_log().channel_values = {0.5f, 0.5f};
  const std::vector<float> out = rig.render(64, 2);
  EXPECT_TRUE(std::ranges::all_of(out, [](float v) { return v == 0.0f; }));
  EXPECT_TRUE(block_log().lengths.empty());
  EXPECT_EQ(rig.transport->position.load(), 0u);
}

TEST(RenderCycle, ASnapshotChangingTheMainFormatResizesTheMix) {
  RenderRig rig(session_with(48000, V::Stereo));
  auto [tx, rx] = make_bounded_channel<SessionSnapshot>(kSnapshotReturnCapacity);
  rig.engine_tx.send(message::SnapshotReturn{std::move(tx)});
  rig.engine_tx.send(message::Snapshot{session_with(48000, V::Surround51)});
  rig.render(8, 2);
  EXPECT_EQ(rig.state.mix_buffers.size(), 6u);
  EXPECT_TRUE(rx.try_receive().has_value());  // the replaced snapshot went back to the main thread
}

TEST(RenderCycle, TheStopHandOffAnswersTheMidiRecord) {
  RenderRig rig(session_with(48000, V::Stereo));
  auto midi = new_midi_input_shared();
  midi->stop_generation.store(3);
  midi->stop_time.store(1234);
  rig.engine_tx.send(message::MidiInput{midi});
  rig.engine_tx.send(message::Locate{777});
  rig.engine_tx.send(message::SetRecording{3, false});
  rig.render(8, 2);
  EXPECT_EQ(midi->stop_ack.load(), 3u);
  EXPECT_EQ(midi->audio_generation.load(), 3u);
  EXPECT_EQ(midi->audio_stop_time.load(), 777);
  EXPECT_EQ(midi->stop_time.load(), kMidiNoLimit);
}

TEST(MainOutputChannels, FollowTheMainFormat) {
  struct Case {
    std::optional<tssn::ChannelFormat> format;
    std::uint16_t channels;
  };
  const Case cases[] = {
      {std::nullopt, 2}, {tssn::ChannelFormat{V::Mono}, 2}, {tssn::ChannelFormat{V::Lcrs}, 4},
      {tssn::ChannelFormat{V::Atmos502}, 7}, {tssn::ChannelFormat{V::Atmos916}, 16},
      {tssn::ChannelFormat{V::Ambisonics, 0}, 4}, {tssn::ChannelFormat{V::Ambisonics, 2}, 9},
      {tssn::ChannelFormat{V::Ambisonics, 3}, 16}, {tssn::ChannelFormat{V::Ambisonics, 4}, 2},
      {tssn::ChannelFormat{V::Ambisonics, 200}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(main_output_channel_count(c.format), c.channels);
}

TEST(LoopInForce, NeedsAtLeast65Samples) {
  EXPECT_FALSE(loop_in_force(true, 100, 164));
  EXPECT_TRUE(loop_in_force(true, 100, 165));
  EXPECT_FALSE(loop_in_force(true, 200, 100));
  EXPECT_FALSE(loop_in_force(false, 100, 1000));
}

}  // namespace
}  // namespace tessaphon::playback

namespace tessaphon::playback {
namespace {

TEST(RenderCycle, HandsDueLiveMidiToTheBlockAndKeepsTheRest) {
  auto session = std::make_shared<tssn::Session>(*testing::session_with(48000, V::Stereo));
  tssn::Track keys;
  keys.id = 1;
  keys.kind = tssn::TrackKind::Instrument;
  keys.mixer.record_arm = true;
  session->tracks = tssn::TrackList(std::vector<tssn::Track>{keys});
  RenderRig rig(session);
  auto midi = new_midi_input_shared();
  midi->connected_count.store(1);
  rig.engine_tx.send(message::MidiInput{midi});
  rig.render(2, 2);  // takes the record
  rig.state.pending_midi = {{10, 0, 0x643C9001u}, {600, 0, 0x643E9001u}};
  rig.state.midi_clear_mask = 0;
  rig.render(256 * 2, 2);  // stopped, but a live MIDI track is monitored: one block of 256
  EXPECT_EQ(rig.state.block_events, (std::vector<std::uint64_t>{std::uint64_t{0x643C9001u} << 32 | 10}));
  ASSERT_EQ(rig.state.pending_midi.size(), 1u);
  EXPECT_EQ(rig.state.pending_midi[0].offset, 600 - 256);
  EXPECT_EQ(rig.transport->position.load(), 0u);  // monitoring does not move the transport
}

}  // namespace
}  // namespace tessaphon::playback
