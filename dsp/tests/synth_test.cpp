// The instruments' event queues: order, room and what a full queue keeps.
#include "tessaphon/dsp/plugins/synth.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tessaphon/base/testing/counting_allocator.hpp"

namespace tessaphon::dsp {
namespace {

std::uint64_t note_on(std::uint8_t note) {
  return pack_instrument_event(InstrumentEvent::kNoteOn, note, 100);
}

TEST(InstrumentEvents, AFullListKeepsReleasesAndDropsStarts) {
  auto events = new_instrument_event_list();
  for (std::uint8_t i = 0; i < 200; ++i)
    ASSERT_TRUE(push_instrument_event(events, i, note_on(i % 128)));
  for (int i = 0; i < 312; ++i)
    ASSERT_TRUE(
        push_instrument_event(events, 7, pack_instrument_event(InstrumentEvent::kNoteOff, 1, 0)));
  ASSERT_EQ(events.size(), 512u);

  EXPECT_FALSE(push_instrument_event(events, 3, note_on(5))) << "a start is dropped";
  const auto off = pack_instrument_event(InstrumentEvent::kNoteOff, 9, 0);
  EXPECT_TRUE(push_instrument_event(events, 4, off));
  EXPECT_EQ(events[199], (InstrumentEvent{off, 4})) << "the newest start gives way";
  EXPECT_EQ(events.size(), 512u);

  const auto further_release = pack_instrument_event(3, 0, 0);
  const auto further_start = pack_instrument_event(3, 1, 0);
  EXPECT_TRUE(push_instrument_event(events, 0, further_release));
  EXPECT_EQ(events[198].packed, further_release);
  EXPECT_FALSE(push_instrument_event(events, 0, further_start));
}

TEST(InstrumentEvents, WhenEveryQueuedEventIsAReleaseTheNewestBecomesAllNotesOff) {
  auto events = new_instrument_event_list();
  for (int i = 0; i < 512; ++i)
    push_instrument_event(events, 1, pack_instrument_event(InstrumentEvent::kNoteOff, 60, 0));
  EXPECT_TRUE(
      push_instrument_event(events, 2, pack_instrument_event(InstrumentEvent::kNoteOff, 61, 0)));
  EXPECT_EQ(events.back().kind(), InstrumentEvent::kAllNotesOff);
  EXPECT_EQ(events[510].kind(), InstrumentEvent::kNoteOff);
}

TEST(InstrumentEvents, TakingSortsStablyByOffsetAndNeverAllocates) {
  auto events = new_instrument_event_list();
  std::array<InstrumentEvent, kEventQueueCapacity> taken{};
  std::size_t count = 0;
  {
    base::testing::AllocationCounter scope;
    push_instrument_event(events, 5, note_on(1));
    push_instrument_event(events, 2, note_on(2));
    push_instrument_event(events, 5, note_on(3));
    push_instrument_event(events, 0, note_on(4));
    count = take_events_rt(events, taken);
    EXPECT_EQ(scope.count(), 0u);
  }
  ASSERT_EQ(count, 4u);
  EXPECT_TRUE(events.empty());
  const std::uint8_t order[] = {4, 2, 1, 3};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(taken[i].note(), order[i]) << i;
}

TEST(SynthEvents, ProtectedEventsReplaceTheNewestUnprotectedOne) {
  auto queue = new_synth_event_queue();
  for (int i = 0; i < 511; ++i)
    push_synth_event(queue, SynthEvent{SynthEvent::kNoteOn, 60, 100, 1.0f, 0});
  push_synth_event(queue, SynthEvent{SynthEvent::kPedal, 0, 0, 1.0f, 0});  // pedal up, protected
  ASSERT_EQ(queue.size(), 512u);

  EXPECT_FALSE(push_synth_event(queue, SynthEvent{SynthEvent::kNoteOn, 61, 100, 1.0f, 9}));
  EXPECT_FALSE(push_synth_event(queue, SynthEvent{SynthEvent::kPedal, 1, 0, 1.0f, 9}))
      << "pedal down is not protected";
  EXPECT_TRUE(push_synth_event(queue, SynthEvent{SynthEvent::kNoteOff, 60, 0, 1.0f, 9}));
  EXPECT_EQ(queue[510], (SynthEvent{SynthEvent::kNoteOff, 60, 0, 1.0f, 9}))
      << "takes the place, with its own offset";
  EXPECT_EQ(queue[511].kind, SynthEvent::kPedal);

  auto full = new_synth_event_queue();
  for (int i = 0; i < 512; ++i)
    push_synth_event(full, SynthEvent{SynthEvent::kAllNotesOff, 0, 0, 1.0f, 0});
  full[511] = SynthEvent{SynthEvent::kNoteOff, 3, 0, 1.0f, 0};
  EXPECT_TRUE(push_synth_event(full, SynthEvent{SynthEvent::kNoteOff, 4, 0, 1.0f, 0}));
  EXPECT_EQ(full[511].kind, SynthEvent::kAllNotesOff);
}

}  // namespace
}  // namespace tessaphon::dsp
