#include "tessaphon/mix/midi_tracker.hpp"

#include <algorithm>
#include <array>

namespace tessaphon::mix {

namespace {

constexpr std::uint8_t kVolumeController = 7;
constexpr std::uint8_t kPanController = 10;
constexpr std::uint32_t kDefaultVolume = 0xB0 | (kVolumeController << 8) | (100u << 16);
constexpr std::uint32_t kDefaultPan = 0xB0 | (kPanController << 8) | (64u << 16);

std::uint64_t port_bit(std::uint8_t port) { return std::uint64_t{1} << std::min<std::uint8_t>(port, 63); }
std::uint16_t channel_bit(std::uint8_t channel) { return static_cast<std::uint16_t>(1u << (channel & 0x0F)); }

bool is_controller(const ChaseEntry& e, std::uint8_t number) {
  return (e.status & 0xF0) == 0xB0 && e.data1 == number;
}

bool chase_holds(const MidiTracker& t, std::uint8_t number) {
  return std::any_of(t.chase.begin(), t.chase.end(), [&](const ChaseEntry& e) { return is_controller(e, number); });
}

bool port_accepted(const MidiInputFilter& filter, std::span<const MidiInputPort> ports, std::uint8_t port) {
  if (!filter.port) return true;
  return port < ports.size() && ports[port].marker == 0 && ports[port].name == *filter.port;
}

bool channel_accepted(const MidiInputFilter& filter, std::uint8_t channel) {
  return !filter.channel || *filter.channel == (channel & 0x0F);
}

void free_source(LiveSource& s) { s = LiveSource{}; }

bool source_empty(const LiveSource& s) { return s.held.none() && s.sustained.none(); }

// Ends a live note at `t` unless a clip or another live source still sounds it; a clip note-off
// waiting for this note takes the release instead, so the note ends once.
void release_note(MidiTracker& t, dsp::PluginInstance& instrument, std::uint8_t note, std::uint64_t at) {
  if (t.clip_notes.test(note) || note_held_by_live_input(t, note)) return;
  bool waiting = false;
  for (std::size_t i = 0; i < t.pending_count; ++i) {
    if (t.pending[i].note == note) {
      t.pending[i].live_release = at;
      waiting = true;
    }
  }
  if (!waiting) instrument.note_off(at, note);
}

void release_notes(MidiTracker& t, dsp::PluginInstance& instrument, const std::bitset<128>& notes, std::uint64_t at) {
  if (notes.none()) return;
  for (std::uint8_t n = 0; n < 128; ++n) {
    if (notes.test(n)) release_note(t, instrument, n, at);
  }
}

// Gathers the notes of, and frees, every in-use source `pick` selects.
template <class Pick>
std::bitset<128> take_sources(MidiTracker& t, Pick pick) {
  std::bitset<128> notes;
  for (auto& s : t.sources) {
    if (!s.in_use || !pick(s)) continue;
    notes |= s.held | s.sustained;
    free_source(s);
  }
  return notes;
}

void note_on(MidiTracker& t, dsp::PluginInstance& instrument, const LiveMidiEvent& e, std::uint8_t channel,
             std::uint64_t at) {
  const std::uint8_t note = e.data1 & 0x7F;
  LiveSource& source = add_live_source(t, e.port, channel);
  source.held.set(note);
  source.sustained.reset(note);
  bool released = false;
  std::uint64_t latest = 0;
  for (std::size_t i = 0; i < t.pending_count; ++i) {
    const auto& p = t.pending[i];
    if (p.note != note || p.live_release == kNoRelease) continue;
    released = true;
    latest = std::max(latest, p.live_release);
  }
  if (released) {
    // The player let go of the note earlier in this cycle and strikes it again: clip note-offs
    // between the release and now end the first stroke; later ones wait for the player again.
    bool sent = false;
    bool later = false;
    for (std::size_t i = 0; i < t.pending_count; ++i) {
      auto& p = t.pending[i];
      if (p.note != note) continue;
      if (p.clip_offset >= latest && p.clip_offset < at) {
        instrument.note_off(p.clip_offset, note);
        p.note = kConsumedNote;
        sent = true;
      } else {
        if (p.clip_offset >= at) later = true;
        p.live_release = kNoRelease;
      }
    }
    if (!sent && !later && !t.clip_notes.test(note)) instrument.note_off(latest, note);
  }
  instrument.note_on(at, note, e.data2 & 0x7F);
}

void note_off(MidiTracker& t, dsp::PluginInstance& instrument, const LiveMidiEvent& e, std::uint8_t channel,
              std::uint64_t at) {
  const std::uint8_t note = e.data1 & 0x7F;
  LiveSource* source = find_live_source(t, e.port, channel);
  if (source == nullptr || !source->held.test(note)) return;
  source->held.reset(note);
  if (source->sustain_down) {
    source->sustained.set(note);
    return;
  }
  if (source_empty(*source)) free_source(*source);
  release_note(t, instrument, note, at);
}

void sustain(MidiTracker& t, dsp::PluginInstance& instrument, const LiveMidiEvent& e, std::uint8_t channel,
             std::uint64_t at) {
  if ((e.data2 & 0x7F) >= 64) {
    add_live_source(t, e.port, channel).sustain_down = true;
    return;
  }
  LiveSource* source = find_live_source(t, e.port, channel);
  if (source == nullptr) return;
  const std::bitset<128> taken = source->sustained;
  source->sustained.reset();
  source->sustain_down = false;
  if (source_empty(*source)) free_source(*source);
  release_notes(t, instrument, taken, at);
}

void all_notes_off(MidiTracker& t, dsp::PluginInstance& instrument, const LiveMidiEvent& e, std::uint8_t channel,
                   std::uint64_t at) {
  const LiveSource* found = find_live_source(t, e.port, channel);
  if (found == nullptr) return;
  const bool merged = found->merged;
  const std::uint8_t port = found->port;
  const std::uint8_t own_channel = found->channel;
  const auto notes = take_sources(t, [&](const LiveSource& s) {
    return merged ? s.merged : (s.port == port && s.channel == own_channel);
  });
  release_notes(t, instrument, notes, at);
}

void chase(MidiTracker& t, std::uint8_t port, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  const std::uint8_t channel = status & 0x0F;
  if ((status & 0xF0) == 0xB0 && data1 == kVolumeController) t.volume = {true, port, channel};
  if ((status & 0xF0) == 0xB0 && data1 == kPanController) t.pan = {true, port, channel};
  if (t.sequence != kNoRelease) ++t.sequence;
  const bool controller = (status & 0xF0) == 0xB0;
  ChaseEntry* target = nullptr;
  for (auto& e : t.chase) {
    if (e.status == status && e.port == port && (!controller || e.data1 == data1)) {
      target = &e;
      break;
    }
  }
  if (target == nullptr) {
    for (auto& e : t.chase) {
      if (e.status == 0) {
        target = &e;
        break;
      }
    }
  }
  if (target == nullptr) {
    target = &*std::min_element(t.chase.begin(), t.chase.end(),
                                [](const ChaseEntry& a, const ChaseEntry& b) { return a.sequence < b.sequence; });
    t.evicted_ports |= port_bit(target->port);
    t.evicted_channels |= channel_bit(target->status);
  }
  *target = {port, status, data1, data2, t.sequence};
}

std::uint8_t reset_bit_of(const ChaseEntry& e) {
  if (is_controller(e, kVolumeController)) return kResetVolume;
  if (is_controller(e, kPanController)) return kResetPan;
  return 0;
}

// Forgets a record and marks its controller due to be restored; true when it was present.
bool drop_record(ControllerRecord& record, std::uint8_t& reset_pending, std::uint8_t bit) {
  if (!record.present) return false;
  record = ControllerRecord{};
  reset_pending |= bit;
  return true;
}

}  // namespace

MidiTracker new_midi_tracker() { return MidiTracker{}; }

bool note_held_by_live_input(const MidiTracker& tracker, std::uint8_t note) {
  const std::uint8_t n = note & 0x7F;
  return std::any_of(tracker.sources.begin(), tracker.sources.end(), [&](const LiveSource& s) {
    return s.in_use && (s.held.test(n) || s.sustained.test(n));
  });
}

bool queue_clip_note_off(MidiTracker& tracker, std::uint64_t offset, std::uint8_t note) {
  if (tracker.pending_count >= kMaxPendingNoteOffs) return false;
  tracker.pending[tracker.pending_count++] = {offset, static_cast<std::uint8_t>(note & 0x7F), kNoRelease};
  return true;
}

LiveSource* first_merged_source(MidiTracker& tracker) {
  for (auto& s : tracker.sources) {
    if (s.in_use && s.merged) return &s;
  }
  return nullptr;
}

LiveSource* find_live_source(MidiTracker& tracker, std::uint8_t port, std::uint8_t channel) {
  for (auto& s : tracker.sources) {
    if (s.in_use && s.port == port && s.channel == channel) return &s;
  }
  LiveSource* merged = first_merged_source(tracker);
  if (merged != nullptr && (merged->port_mask & port_bit(port)) != 0 && (merged->channel_mask & channel_bit(channel)) != 0) {
    return merged;
  }
  return nullptr;
}

LiveSource& add_live_source(MidiTracker& tracker, std::uint8_t port, std::uint8_t channel) {
  for (auto& s : tracker.sources) {
    if (s.in_use && s.port == port && s.channel == channel) return s;
  }
  LiveSource* merge_into = first_merged_source(tracker);
  if (merge_into == nullptr &&
      std::all_of(tracker.sources.begin(), tracker.sources.end(), [](const LiveSource& s) { return s.in_use; })) {
    merge_into = &tracker.sources.back();
  }
  if (merge_into != nullptr) {
    merge_into->merged = true;
    merge_into->port_mask |= port_bit(port);
    merge_into->channel_mask |= channel_bit(channel);
    return *merge_into;
  }
  for (auto& s : tracker.sources) {
    if (s.in_use) continue;
    s = LiveSource{};
    s.port = port;
    s.channel = channel & 0x0F;
    s.port_mask = port_bit(port);
    s.channel_mask = channel_bit(channel);
    s.in_use = true;
    return s;
  }
  return tracker.sources.back();  // not reached: a free source exists when not all are in use
}

bool source_matches_selector(const LiveSource& source, const MidiInputFilter& filter,
                             std::span<const MidiInputPort> ports) {
  if (filter.port) {
    for (std::uint8_t p = 0; p < 64; ++p) {
      if ((source.port_mask & (std::uint64_t{1} << p)) != 0 && !port_accepted(filter, ports, p)) return false;
    }
  }
  return !filter.channel || (source.channel_mask & ~channel_bit(*filter.channel)) == 0;
}

void route_live_midi(MidiTracker& tracker, const MidiInputFilter& filter, dsp::PluginInstance& instrument,
                     std::span<const LiveMidiEvent> events, std::span<const MidiInputPort> ports,
                     std::uint64_t frames) {
  for (const auto& e : events) {
    if (!channel_accepted(filter, e.status)) continue;
    if (!port_accepted(filter, ports, e.port)) continue;
    const std::uint64_t at = frames == 0 ? 0 : std::min<std::uint64_t>(e.offset, frames - 1);
    if (e.status < 0x80 || e.status >= 0xF0) continue;
    const std::uint8_t kind = e.status & 0xF0;
    const std::uint8_t channel = e.status & 0x0F;
    const std::uint8_t data1 = e.data1 & 0x7F;
    std::uint8_t data2 = e.data2 & 0x7F;
    if (kind == 0x90 && data2 > 0) {
      note_on(tracker, instrument, e, channel, at);
      continue;
    }
    if (kind == 0x80 || kind == 0x90) {
      note_off(tracker, instrument, e, channel, at);
      continue;
    }
    if (kind == 0xB0) {
      if (data1 == 64) {
        sustain(tracker, instrument, e, channel, at);
        continue;
      }
      if (data1 == 120 || data1 == 123) {
        all_notes_off(tracker, instrument, e, channel, at);
        continue;
      }
      if (data1 == 121 || data1 == 122 || data1 >= 124) continue;
    }
    if (kind == 0xC0 || kind == 0xD0) data2 = 0;
    instrument.midi_message(at, dsp::pack_midi_message(kind, data1, data2));
    tracker.live_activity = true;
    if (kind != 0xA0) chase(tracker, e.port, e.status, data1, data2);
  }
  flush_pending_note_offs(tracker, instrument);
}

void flush_pending_note_offs(MidiTracker& tracker, dsp::PluginInstance& instrument) {
  const std::size_t count = std::min(tracker.pending_count, kMaxPendingNoteOffs);
  tracker.pending_count = 0;
  std::bitset<128> handled;
  for (std::size_t i = 0; i < count; ++i) {
    const auto& first = tracker.pending[i];
    if (first.live_release == kNoRelease || first.note > 127 || handled.test(first.note)) continue;
    const std::uint8_t note = first.note;
    handled.set(note);
    if (tracker.clip_notes.test(note) || note_held_by_live_input(tracker, note)) continue;
    std::uint64_t latest = 0;
    for (std::size_t j = 0; j < count; ++j) {
      const auto& p = tracker.pending[j];
      if (p.note == note && p.live_release != kNoRelease) latest = std::max(latest, p.live_release);
    }
    bool sent = false;
    for (std::size_t j = 0; j < count; ++j) {
      const auto& p = tracker.pending[j];
      if (p.note == note && p.clip_offset >= latest) {
        instrument.note_off(p.clip_offset, note);
        sent = true;
      }
    }
    if (!sent) instrument.note_off(latest, note);
  }
}

bool release_live_notes(MidiTracker& tracker, dsp::PluginInstance& instrument) {
  const auto notes = take_sources(tracker, [](const LiveSource&) { return true; });
  release_notes(tracker, instrument, notes, 0);
  flush_pending_note_offs(tracker, instrument);
  if (tracker.volume.present || chase_holds(tracker, kVolumeController)) tracker.reset_pending |= kResetVolume;
  if (tracker.pan.present || chase_holds(tracker, kPanController)) tracker.reset_pending |= kResetPan;
  tracker.chase = {};
  tracker.evicted_ports = 0;
  tracker.evicted_channels = 0;
  tracker.volume = ControllerRecord{};
  tracker.pan = ControllerRecord{};
  const bool activity = tracker.live_activity;
  tracker.live_activity = false;
  return activity;
}

void reset_controllers(MidiTracker& tracker, const std::bitset<128>& clip_controllers,
                       dsp::PluginInstance& instrument) {
  const std::uint8_t due = tracker.reset_pending;
  tracker.reset_pending = 0;
  if ((due & kResetVolume) != 0 && !chase_holds(tracker, kVolumeController) && !clip_controllers.test(kVolumeController)) {
    instrument.midi_message(0, kDefaultVolume);
  }
  if ((due & kResetPan) != 0 && !chase_holds(tracker, kPanController) && !clip_controllers.test(kPanController)) {
    instrument.midi_message(0, kDefaultPan);
  }
  auto adopt = [&](ControllerRecord& record, std::uint8_t number) {
    if (record.present) return;
    const ChaseEntry* newest = nullptr;
    for (const auto& e : tracker.chase) {
      if (is_controller(e, number) && (newest == nullptr || e.sequence > newest->sequence)) newest = &e;
    }
    if (newest != nullptr) record = {true, newest->port, static_cast<std::uint8_t>(newest->status & 0x0F)};
  };
  adopt(tracker.volume, kVolumeController);
  adopt(tracker.pan, kPanController);
}

void resend_chased_controllers(const MidiTracker& tracker, dsp::PluginInstance& instrument) {
  std::array<const ChaseEntry*, kChaseEntries> order{};
  std::size_t used = 0;
  for (const auto& e : tracker.chase) {
    if (e.status != 0) order[used++] = &e;
  }
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(used),
            [](const ChaseEntry* a, const ChaseEntry* b) { return a->sequence < b->sequence; });
  for (std::size_t i = 0; i < used; ++i) {
    const ChaseEntry& e = *order[i];
    instrument.midi_message(0, dsp::pack_midi_message(e.status & 0xF0, e.data1, e.data2));
  }
}

bool apply_midi_input_changes(MidiTracker& tracker, const MidiInputFilter& filter, std::uint64_t changed_ports,
                              std::span<const MidiInputPort> ports, dsp::PluginInstance& instrument) {
  bool changed = false;
  if (changed_ports != 0) {
    const auto notes = take_sources(tracker, [&](const LiveSource& s) { return (s.port_mask & changed_ports) != 0; });
    release_notes(tracker, instrument, notes, 0);
    if ((port_bit(tracker.volume.port) & changed_ports) != 0) {
      changed |= drop_record(tracker.volume, tracker.reset_pending, kResetVolume);
    }
    if ((port_bit(tracker.pan.port) & changed_ports) != 0) {
      changed |= drop_record(tracker.pan, tracker.reset_pending, kResetPan);
    }
    for (auto& e : tracker.chase) {
      if (e.status == 0 || (port_bit(e.port) & changed_ports) == 0) continue;
      tracker.reset_pending |= reset_bit_of(e);
      e = ChaseEntry{};
      changed = true;
    }
    if ((tracker.evicted_ports & changed_ports) != 0) changed = true;
  }
  const auto notes = take_sources(tracker, [&](const LiveSource& s) { return !source_matches_selector(s, filter, ports); });
  release_notes(tracker, instrument, notes, 0);
  if (tracker.evicted_ports != 0) {
    for (std::uint8_t p = 0; p < 64; ++p) {
      if ((tracker.evicted_ports & (std::uint64_t{1} << p)) != 0 && !port_accepted(filter, ports, p)) changed = true;
    }
    if (filter.channel && (tracker.evicted_channels & ~channel_bit(*filter.channel)) != 0) changed = true;
  }
  if (filter.port || filter.channel) {
    auto accepted = [&](std::uint8_t port, std::uint8_t channel) {
      return port_accepted(filter, ports, port) && channel_accepted(filter, channel);
    };
    if (tracker.volume.present && !accepted(tracker.volume.port, tracker.volume.channel)) {
      changed |= drop_record(tracker.volume, tracker.reset_pending, kResetVolume);
    }
    if (tracker.pan.present && !accepted(tracker.pan.port, tracker.pan.channel)) {
      changed |= drop_record(tracker.pan, tracker.reset_pending, kResetPan);
    }
    for (auto& e : tracker.chase) {
      if (e.status == 0 || accepted(e.port, e.status & 0x0F)) continue;
      tracker.reset_pending |= reset_bit_of(e);
      e = ChaseEntry{};
      changed = true;
    }
  }
  if (!changed) return false;
  tracker.evicted_ports = 0;
  tracker.evicted_channels = 0;
  return true;
}

void restart_midi_tracker(MidiTracker& tracker) {
  std::uint8_t due = tracker.reset_pending;
  if (chase_holds(tracker, kVolumeController)) due |= kResetVolume;
  if (chase_holds(tracker, kPanController)) due |= kResetPan;
  tracker = new_midi_tracker();
  tracker.reset_pending = due;
}

}  // namespace tessaphon::mix
