#include "tessaphon/playback/midi_input_shared.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tessaphon::playback {
namespace {

using Entry = MidiEventQueue::Entry;

struct Connection {
  std::shared_ptr<MidiInputShared> shared = new_midi_input_shared();
  MidiConnectionData data{shared, std::make_shared<std::atomic<bool>>(true), 2};

  void send(std::vector<std::uint8_t> bytes, std::int64_t at) { on_midi_message_at(data, bytes, at); }
  std::vector<Entry> drain() {
    std::vector<Entry> out;
    while (auto e = shared->input_queue.take()) out.push_back(*e);
    return out;
  }
};

TEST(MidiMessage, PacksChannelMessagesIntoEventWords) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::optional<std::uint32_t> word;
  };
  const Case cases[] = {
      {{0x93, 0x3C, 0x64}, 0x02933C64u},
      {{0xC0, 0x05}, 0x02C00500u},          // program change: two bytes, data2 0
      {{0xC0}, std::nullopt},               // too short
      {{0x90, 0x3C}, std::nullopt},         // a note needs three
      {{0x90, 0xBC, 0xE4}, 0x02903C64u},    // data bytes lose their high bit
      {{0xB0, 0x07, 0x7F, 0x01}, 0x02B0077Fu},  // bytes past the third are ignored
      {{0xF8}, std::nullopt},               // clock
      {{0xF0, 0x7E, 0xF7}, std::nullopt},   // system exclusive
      {{0x40, 0x40}, std::nullopt},         // a lone data byte
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    Connection conn;
    conn.send(c.bytes, 5000);
    const auto entries = conn.drain();
    if (c.word) {
      EXPECT_EQ(entries, (std::vector<Entry>{{5000, *c.word}}));
      EXPECT_EQ(conn.shared->activity.load(), (std::uint64_t{1} << 32) | *c.word);
    } else {
      EXPECT_TRUE(entries.empty());
      EXPECT_EQ(conn.shared->activity.load(), 0u);
    }
  }
}

TEST(MidiMessage, AFullQueueDropsAndMarksTheSourceBeforeItsNextMessage) {
  Connection conn;
  for (int i = 0; i < 1024; ++i) conn.send({0x90, 60, 1}, 100 + i);
  conn.send({0x90, 61, 1}, 2000);  // the 1025th
  EXPECT_EQ(conn.shared->input_dropped.load(), 1u);
  EXPECT_EQ(conn.shared->reset_mask.load(), 1u << 2);
  EXPECT_EQ(conn.shared->pending_resets, 1u << 2);
  EXPECT_EQ(conn.shared->reset_after[2].load(), 2000);
  // One slot frees: the marker takes it and the new message is dropped too.
  conn.shared->input_queue.take();
  conn.send({0x90, 62, 1}, 3000);
  EXPECT_EQ(conn.shared->input_dropped.load(), 2u);
  std::vector<Entry> entries = conn.drain();
  ASSERT_EQ(entries.size(), 1024u);
  EXPECT_EQ(entries.back(), (Entry{2000, midi_source_marker(2)}));  // the time of the loss
  conn.send({0x90, 63, 1}, 4000);
  entries = conn.drain();
  // Still owed from the second loss: its marker, then the message.
  EXPECT_EQ(entries, (std::vector<Entry>{{3000, midi_source_marker(2)}, {4000, 0x02903F01u}}));
}

TEST(MidiMessage, SourcesThatOverflowedAreMarkedInAscendingOrder) {
  Connection conn;
  MidiConnectionData other{conn.shared, std::make_shared<std::atomic<bool>>(true), 0};
  for (int i = 0; i < 1024; ++i) conn.send({0x90, 60, 1}, i);
  conn.send({0x90, 60, 1}, 2000);
  on_midi_message_at(other, std::vector<std::uint8_t>{0x90, 60, 1}, 2100);
  conn.drain();
  conn.send({0x80, 60, 0}, 3000);
  EXPECT_EQ(conn.drain(), (std::vector<Entry>{{2100, midi_source_marker(0)}, {2000, midi_source_marker(2)},
                                              {3000, 0x02803C00u}}));
}

TEST(MidiMessage, NothingOfAClosedConnectionIsQueued) {
  Connection conn;
  mark_midi_source_gone(*conn.shared, *conn.data.alive, conn.data.source);
  conn.send({0x90, 60, 1}, 10);
  EXPECT_TRUE(conn.drain().empty());
  EXPECT_EQ(conn.shared->reset_mask.load(), 1u << 2);
}

TEST(MidiSourceIndex, GivesIndicesInOrderOfFirstUseAndNoneAfter32) {
  auto shared = new_midi_input_shared();
  EXPECT_EQ(midi_source_index(*shared, "Keys"), 0);
  EXPECT_EQ(midi_source_index(*shared, "Pads"), 1);
  EXPECT_EQ(midi_source_index(*shared, "Keys"), 0);
  for (int i = 2; i < 32; ++i) midi_source_index(*shared, "name " + std::to_string(i));
  EXPECT_EQ(midi_source_index(*shared, "the 33rd"), kNoMidiSource);
  // Its marks use index 63.
  mark_midi_source_vanished(*shared, kNoMidiSource);
  EXPECT_EQ(shared->reset_mask.load(), std::uint64_t{1} << 63);
}

TEST(RecordQueue, MarkersAndOverflow) {
  auto shared = new_midi_input_shared();
  push_reset_markers(*shared, 7, (1u << 0) | (1u << 5));
  push_reset_markers(*shared, 8, (std::uint64_t{1} << 63) | 1u);
  std::vector<Entry> got;
  while (auto e = shared->record_queue.take()) got.push_back(*e);
  EXPECT_EQ(got, (std::vector<Entry>{{7, midi_source_marker(0)}, {7, midi_source_marker(5)}, {8, kAllSourcesMarker}}));

  for (int i = 0; i < 16384; ++i) push_record_entry(*shared, i, 1);
  push_record_entry(*shared, 20000, 2);  // lost
  EXPECT_EQ(shared->record_dropped.load(), 1u);
  push_record_entry(*shared, 20001, 3);  // the marker does not fit either
  EXPECT_EQ(shared->record_dropped.load(), 2u);
  EXPECT_TRUE(shared->record_overflow.load());
  shared->record_queue.take();
  shared->record_queue.take();
  push_record_entry(*shared, 20002, 4);
  EXPECT_FALSE(shared->record_overflow.load());
  for (int i = 0; i < 16382; ++i) shared->record_queue.take();
  EXPECT_EQ(shared->record_queue.take(), (Entry{20002, kAllSourcesMarker}));
  EXPECT_EQ(shared->record_queue.take(), (Entry{20002, 4u}));
}

}  // namespace
}  // namespace tessaphon::playback
