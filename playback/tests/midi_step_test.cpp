#include "tessaphon/playback/midi_step.hpp"

#include <gtest/gtest.h>

#include "render_fixture.hpp"

namespace tessaphon::playback {
namespace {

using Entry = MidiEventQueue::Entry;

class MidiStep : public ::testing::Test {
 protected:
  MidiStep() : rig_(testing::session_with(48000, tssn::ChannelVariant::Stereo)) {
    rig_.state.midi_input = midi_;
    rig_.state.live_released.fill(kMidiNever);
    rig_.state.record_released.fill(kMidiNever);
  }
  void queue(std::int64_t t, std::uint32_t word) { ASSERT_TRUE(midi_->input_queue.push(t, word)); }
  std::vector<Entry> recorded() {
    std::vector<Entry> out;
    while (auto e = midi_->record_queue.take()) out.push_back(*e);
    return out;
  }
  MidiTransportView recording_at(std::uint64_t position) {
    return MidiTransportView{.loop = std::nullopt,
                             .record_stop_bound = kMidiNoLimit,
                             .position = position,
                             .capture = true,
                             .rec_active = true,
                             .playing = true,
                             .start_flag = false,
                             .stop_present = false};
  }
  // Frames at 48 kHz that passed on the clock since `since`: the step reads the
  // clock itself, so an event's age grows by however long the test took to get there.
  std::int64_t frames_since(std::int64_t since) const { return (midi_->now() - since) * 48 / 1000 + 1; }
  std::shared_ptr<MidiInputShared> midi_ = new_midi_input_shared();
  testing::RenderRig rig_;
};

TEST_F(MidiStep, LiveEventsKeepTheirSpacingAndNeverGoBackwards) {
  const std::int64_t now = midi_->now();
  queue(now - 3000, 0x00903C64u);
  queue(now - 2000, 0x00903E64u);  // 1 ms later: 48 frames later
  queue(now - 2500, 0x00804000u);  // out of order: not earlier than the one before
  queue(now + 100000, 0x00904064u);  // newer than now: age 0, due after `need`
  midi_step(rig_.state, 4096, MidiTransportView{}, 1.0);
  const auto& p = rig_.state.pending_midi;
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[1].offset - p[0].offset, 48);
  EXPECT_EQ(p[2].offset, p[1].offset);
  EXPECT_EQ(p[3].offset, 4096);
  EXPECT_EQ(p[0].word, 0x643C9000u);  // bytes reversed: the source is the low byte
}

TEST_F(MidiStep, RecordsEventsWhereTheTransportWasWhenTheyArrived) {
  const std::int64_t now = midi_->now();
  midi_->record_start.store(now - 10000);
  queue(now - 1000, 0x00903C64u);   // 48 frames ago
  queue(now - 20000, 0x00903E64u);  // before the recording started
  midi_step(rig_.state, 256, recording_at(10000), 1.0);
  const auto got = recorded();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_LE(got[0].time, 10000 - 48 + 1);
  EXPECT_GE(got[0].time, 10000 - 48 - frames_since(now));
  EXPECT_EQ(got[0].word, 0x00903C64u);
}

TEST_F(MidiStep, AStopInProgressPlacesNothingAtOrAfterThePosition) {
  const std::int64_t now = midi_->now();
  midi_->record_start.store(0);
  midi_->stop_time.store(now + 1000000);
  queue(now + 500, 0x00903C64u);  // newer than now: age 0
  midi_step(rig_.state, 256, recording_at(5000), 1.0);
  const auto got = recorded();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].time, 4999);
}

TEST_F(MidiStep, ADisconnectedSourceIsReleasedLiveAndInTheTake) {
  const std::int64_t now = midi_->now();
  midi_->record_start.store(0);
  rig_.state.pending_midi.push_back({10, 0, 0x643C9002u});  // source 2 holds a note
  rig_.state.pending_midi.push_back({20, 0, 0x643C9001u});
  std::atomic<bool> alive{true};
  mark_midi_source_gone(*midi_, alive, 2);
  midi_step(rig_.state, 256, recording_at(48000), 1.0);
  ASSERT_EQ(rig_.state.pending_midi.size(), 1u);
  EXPECT_EQ(rig_.state.pending_midi[0].word & 0xFF, 1u);
  EXPECT_NE(rig_.state.midi_clear_mask & (1u << 2), 0u);
  const auto got = recorded();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].word, midi_source_marker(2));
  EXPECT_LE(got[0].time, 48000);
  EXPECT_GE(got[0].time, 48000 - frames_since(now));
  // Released once: a second step writes nothing more.
  midi_step(rig_.state, 256, recording_at(48256), 1.0);
  EXPECT_TRUE(recorded().empty());
}

TEST_F(MidiStep, FoldsEventsFromBeforeALoopWrapIntoTheLoop) {
  const std::int64_t now = midi_->now();
  midi_->record_start.store(kMidiNever);
  rig_.state.loop_passes = 1;  // the loop wrapped once since the last step
  MidiTransportView view = recording_at(1010);
  view.loop = std::pair<std::uint64_t, std::uint64_t>{1000, 2000};
  queue(now - 1000, 0x00903C64u);    // 48 frames ago, at 962: before the wrap, folded to 1962
  queue(now + 50000, 0x00903E64u);  // after the wrap: the pass is marked at the loop end first
  midi_step(rig_.state, 256, view, 1.0);
  const auto got = recorded();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_LE(got[0].time, 1962 + 1);
  EXPECT_GE(got[0].time, 1962 - frames_since(now));
  EXPECT_EQ(got[1], (Entry{2000, kLoopPassMarker}));
  EXPECT_EQ(got[2], (Entry{1010, 0x00903E64u}));
  EXPECT_EQ(rig_.state.loop_passes, 0u);
}

}  // namespace
}  // namespace tessaphon::playback
