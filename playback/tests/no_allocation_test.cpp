// The real-time paths allocate nothing once set up: the render cycle, the output and capture
// callbacks, and the MIDI message callback.
#include <gtest/gtest.h>

#include "tessaphon/base/testing/counting_allocator.hpp"
#include "render_fixture.hpp"
#include "tessaphon/playback/audio_input.hpp"
#include "tessaphon/playback/midi_input_shared.hpp"
#include "tessaphon/playback/output_callback.hpp"

namespace tessaphon::playback {
namespace {

using base::testing::AllocationCounter;
using testing::RenderRig;

std::shared_ptr<const tssn::Session> armed_session() {
  auto s = std::make_shared<tssn::Session>(*testing::session_with(48000, tssn::ChannelVariant::Surround51));
  tssn::Track track;
  track.id = 5;
  track.mixer.record_arm = true;
  tssn::Track keys;
  keys.id = 6;
  keys.kind = tssn::TrackKind::Midi;
  keys.mixer.input_monitor = true;
  s->tracks = tssn::TrackList(std::vector<tssn::Track>{track, keys});
  return s;
}

TEST(NoAllocation, InTheRenderCycleAndTheOutputCallback) {
  RenderRig rig(armed_session(), 44100.0);
  auto monitor = new_input_monitor(2, 48000);
  rig.engine_tx.send(message::SetInputMonitor{monitor});
  auto midi = new_midi_input_shared();
  midi->connected_count.store(1);
  MidiConnectionData keys{midi, std::make_shared<std::atomic<bool>>(true), 0};
  const std::uint8_t note[] = {0x90, 60, 100};
  rig.engine_tx.send(message::MidiInput{midi});
  rig.engine_tx.send(message::Play{std::nullopt, true, 0, 3000, 0});
  OutputCallback cb = new_output_callback(std::move(rig.state), rig.transport, 2, 44100.0);
  std::vector<float> f32(2 * 1024);
  std::vector<std::int32_t> i32(2 * 1024);
  std::vector<std::int16_t> i16(2 * 20000);
  output_callback_f32(cb, f32);  // the first block sizes the input buffers
  // Messages sent now are received without allocating on the audio side.
  rig.engine_tx.send(message::Locate{100});
  rig.engine_tx.send(message::ForgetTracks{{5}});
  rig.engine_tx.send(message::SetRecording{0, true});
  std::vector<float> input(2 * 256, 0.25f);
  const AllocationCounter counter;
  for (int i = 0; i < 20; ++i) {
    push_input_monitor(*monitor, input);
    for (int n = 0; n < 40; ++n) on_midi_message(keys, note);
    if (i == 15) mark_midi_source_gone(*midi, *keys.alive, 0);
    output_callback_f32(cb, f32);
    output_callback_i32(cb, i32);
    output_callback_i16(cb, i16);
  }
  EXPECT_EQ(counter.count(), 0u);
  EXPECT_TRUE(cb.transport->playing.load());
  // The MIDI path ran: every message was taken off the input queue by the render cycle.
  EXPECT_FALSE(midi->input_queue.take().has_value());
  EXPECT_EQ(midi->input_dropped.load(), 0u);
}

TEST(NoAllocation, InTheCaptureCallback) {
  auto ring = std::make_shared<CaptureRing>(48000, 2);
  auto monitor = new_input_monitor(2, 48000);
  CaptureState state = new_capture_state(ring, monitor, 2);
  ring->recording.store(true);
  std::vector<float> f32(2 * 20000, 0.5f);
  std::vector<std::int16_t> i16(2 * 512, 100);
  std::vector<float> drained;
  drained.reserve(ring->capacity());
  const AllocationCounter counter;
  for (int i = 0; i < 20; ++i) {
    capture_chunk_f32(state, f32);
    capture_chunk_i16(state, i16);
  }
  ring->recording.store(false);
  capture_chunk_f32(state, f32);
  EXPECT_EQ(counter.count(), 0u);
  EXPECT_GT(ring->dropped.load(), 0u);  // the ring filled and the rest was counted, without allocating
}

TEST(NoAllocation, InTheMidiMessageCallback) {
  auto shared = new_midi_input_shared();
  MidiConnectionData data{shared, std::make_shared<std::atomic<bool>>(true), 3};
  const std::uint8_t note[] = {0x90, 60, 100};
  const AllocationCounter counter;
  for (int i = 0; i < 1100; ++i) on_midi_message(data, note);  // past a full queue as well
  EXPECT_EQ(counter.count(), 0u);
  EXPECT_EQ(shared->input_dropped.load(), 1100u - 1024u);
}

}  // namespace
}  // namespace tessaphon::playback
