#include "tessaphon/playback/midi_input_shared.hpp"

#include <algorithm>

namespace tessaphon::playback {

namespace {

void raise_to(std::atomic<std::int64_t>& cell, std::int64_t value) {
  std::int64_t seen = cell.load(std::memory_order_relaxed);
  while (seen < value && !cell.compare_exchange_weak(seen, value, std::memory_order_acq_rel)) {
  }
}

unsigned capped(std::uint8_t source) { return std::min<unsigned>(source, 63); }

}  // namespace

bool MidiEventQueue::push(std::int64_t time, std::uint32_t word) {
  const std::uint64_t w = write_.load(std::memory_order_relaxed);
  if (w - read_.load(std::memory_order_acquire) >= words_.size()) return false;
  times_[w % words_.size()] = time;
  words_[w % words_.size()] = word;
  write_.store(w + 1, std::memory_order_release);
  return true;
}

std::optional<MidiEventQueue::Entry> MidiEventQueue::take() {
  const std::uint64_t r = read_.load(std::memory_order_relaxed);
  if (r == write_.load(std::memory_order_acquire)) return std::nullopt;
  const Entry entry{times_[r % words_.size()], words_[r % words_.size()]};
  read_.store(r + 1, std::memory_order_release);
  return entry;
}

MidiInputShared::MidiInputShared() : t0(std::chrono::steady_clock::now()) {
  for (auto& cell : reset_after) cell.store(kMidiNever);
  for (auto& cell : last_dropped) cell.store(kMidiNever);
}

std::int64_t MidiInputShared::time_at(std::chrono::steady_clock::time_point when) const {
  if (when < t0) return 0;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(when - t0).count();
  return us < 0 ? kMidiNoLimit : static_cast<std::int64_t>(us);
}

std::int64_t MidiInputShared::now() const { return time_at(std::chrono::steady_clock::now()); }

std::shared_ptr<MidiInputShared> new_midi_input_shared() { return std::make_shared<MidiInputShared>(); }

std::uint8_t midi_source_index(MidiInputShared& shared, std::string_view name) {
  MidiSourceNames& names = *shared.source_names;
  std::lock_guard lock(names.lock);
  for (std::size_t i = 0; i < names.slots.size(); ++i) {
    auto& slot = names.slots[i];
    if (slot) {
      if (*slot == name) return static_cast<std::uint8_t>(i);
      continue;
    }
    slot = std::string(name);
    auto ports = std::make_unique<std::vector<mix::MidiInputPort>>();
    for (std::size_t j = 0; j <= i; ++j) ports->push_back({*names.slots[j], 0});
    names.published.push_back(std::move(ports));
    names.ports.store(names.published.back().get(), std::memory_order_release);
    return static_cast<std::uint8_t>(i);
  }
  return kNoMidiSource;
}

std::shared_ptr<const std::vector<mix::MidiInputPort>> midi_source_ports(
    const std::shared_ptr<MidiSourceNames>& names) {
  if (!names) return nullptr;
  const std::vector<mix::MidiInputPort>* ports = names->ports.load(std::memory_order_acquire);
  if (ports == nullptr) return nullptr;
  return {names, ports};
}

void on_midi_message(MidiConnectionData& connection, std::span<const std::uint8_t> message) {
  on_midi_message_at(connection, message, -1);
}

void on_midi_message_at(MidiConnectionData& connection, std::span<const std::uint8_t> message, std::int64_t now) {
  if (message.empty()) return;
  const std::uint8_t status = message[0];
  if (status < 0x80 || status >= 0xF0) return;
  const std::size_t needed = status >= 0xC0 && status <= 0xDF ? 2 : 3;
  if (message.size() < needed) return;
  const std::uint32_t data1 = message[1] & 0x7F;
  const std::uint32_t data2 = message.size() >= 3 ? message[2] & 0x7F : 0;
  const std::uint32_t word = std::uint32_t{connection.source} << 24 | std::uint32_t{status} << 16 | data1 << 8 | data2;

  MidiInputShared& shared = *connection.shared;
  std::lock_guard lock(shared.lock);
  if (!connection.alive->load(std::memory_order_acquire)) return;
  if (now < 0) now = shared.now();
  for (unsigned i = 0; i < 64 && shared.pending_resets != 0; ++i) {
    if (!(shared.pending_resets >> i & 1)) continue;
    const std::int64_t when = std::min(shared.last_dropped[i].load(std::memory_order_relaxed), now);
    if (!shared.input_queue.push(when, midi_source_marker(i))) break;
    shared.pending_resets &= ~(std::uint64_t{1} << i);
  }
  if (shared.pending_resets == 0 && shared.input_queue.push(now, word)) {
    // queued
  } else {
    shared.input_dropped.fetch_add(1, std::memory_order_relaxed);
    const unsigned a = capped(connection.source);
    raise_to(shared.last_dropped[a], now);
    raise_to(shared.reset_after[a], now);
    shared.reset_mask.fetch_or(std::uint64_t{1} << a, std::memory_order_acq_rel);
    shared.pending_resets |= std::uint64_t{1} << a;
  }
  const std::uint64_t old = shared.activity.load(std::memory_order_relaxed);
  shared.activity.store(((old >> 32) + 1) << 32 | word, std::memory_order_relaxed);
}

void mark_midi_source_gone(MidiInputShared& shared, std::atomic<bool>& alive, std::uint8_t source) {
  std::lock_guard lock(shared.lock);
  alive.store(false, std::memory_order_release);
  const unsigned a = capped(source);
  raise_to(shared.reset_after[a], shared.now());
  shared.reset_mask.fetch_or(std::uint64_t{1} << a, std::memory_order_acq_rel);
}

void mark_midi_source_vanished(MidiInputShared& shared, std::uint8_t source) {
  const unsigned a = capped(source);
  raise_to(shared.reset_after[a], shared.now());
  shared.reset_mask.fetch_or(std::uint64_t{1} << a, std::memory_order_acq_rel);
}

void push_record_entry(MidiInputShared& shared, std::int64_t time, std::uint32_t word) {
  if (shared.record_overflow.load(std::memory_order_relaxed)) {
    if (!shared.record_queue.push(time, kAllSourcesMarker)) {
      shared.record_dropped.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    shared.record_overflow.store(false, std::memory_order_relaxed);
  }
  if (!shared.record_queue.push(time, word)) {
    shared.record_dropped.fetch_add(1, std::memory_order_relaxed);
    shared.record_overflow.store(true, std::memory_order_relaxed);
  }
}

void push_reset_markers(MidiInputShared& shared, std::int64_t time, std::uint64_t mask) {
  if (mask >> 63 & 1) {
    push_record_entry(shared, time, kAllSourcesMarker);
    return;
  }
  for (unsigned i = 0; i < 63; ++i)
    if (mask >> i & 1) push_record_entry(shared, time, midi_source_marker(i));
}

}  // namespace tessaphon::playback
