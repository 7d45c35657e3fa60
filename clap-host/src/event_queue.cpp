// The queue of timed events for the next process call, the note operations that fill it and the
// table of held notes that gives every sounding note its note-off.
#include <algorithm>
#include <limits>

#include "clap_instance.hpp"

namespace tessaphon::clap_host {

namespace {

constexpr std::size_t kNoteOnLimit = kEventQueueCapacity - kNoteOffReserve;
constexpr std::uint8_t kMidiNoteOn = 0x90;
constexpr std::uint8_t kMidiNoteOff = 0x80;

std::uint32_t saturate_offset(std::size_t offset) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(offset, std::numeric_limits<std::uint32_t>::max()));
}

bool is_midi_note_off(const QueuedEvent& e) {
  const std::uint8_t kind = e.b1 & 0xF0;
  return kind == kMidiNoteOff || (kind == kMidiNoteOn && e.b3 == 0);
}

}  // namespace

void ClapInstance::insert_event(const QueuedEvent& event) {
  // After every queued event whose offset is not larger, so equal offsets keep their arrival order.
  auto at = queue_.end();
  while (at != queue_.begin() && std::prev(at)->offset > event.offset) --at;
  queue_.insert(at, event);
}

void ClapInstance::queue_note_off(std::uint32_t offset, std::uint8_t key) {
  QueuedEvent event;
  event.offset = offset;
  if (note_mode_ == 1) {
    event.kind = QueuedEvent::NoteOff;
    event.b1 = key;
  } else {
    event.kind = QueuedEvent::Midi;
    event.b1 = kMidiNoteOff;
    event.b2 = key;
    event.b3 = 0;
  }
  insert_event(event);
  held_.reset(key);
}

void ClapInstance::note_on(std::size_t offset, std::uint8_t note, std::uint8_t velocity) {
  if (note >= 128 || note_mode_ == 0) return;
  velocity = std::min<std::uint8_t>(velocity, 127);
  if (queue_.size() < kNoteOnLimit) {
    QueuedEvent event;
    event.offset = saturate_offset(offset);
    if (note_mode_ == 1) {
      event.kind = QueuedEvent::NoteOn;
      event.b1 = note;
      event.value = velocity / 127.0;
    } else {
      event.kind = QueuedEvent::Midi;
      event.b1 = kMidiNoteOn;
      event.b2 = note;
      event.b3 = velocity;
    }
    insert_event(event);
  }
  held_.set(note);
}

void ClapInstance::note_off(std::size_t offset, std::uint8_t note) {
  if (note >= 128 || note_mode_ == 0) return;
  if (queue_.size() < kEventQueueCapacity) queue_note_off(saturate_offset(offset), note);
}

void ClapInstance::midi_message(std::size_t offset, std::uint32_t message) {
  if (!midi_input_ || queue_.size() >= kNoteOnLimit) return;
  QueuedEvent event;
  event.kind = QueuedEvent::Midi;
  event.offset = saturate_offset(offset);
  event.b1 = static_cast<std::uint8_t>(message & 0xFF);
  event.b2 = static_cast<std::uint8_t>(message >> 8 & 0xFF);
  event.b3 = static_cast<std::uint8_t>(message >> 16 & 0xFF);
  insert_event(event);
}

void ClapInstance::all_notes_off() {
  if (note_mode_ == 0) return;
  for (std::uint8_t key = 0; key < 128; ++key) {
    if (held_.test(key) && queue_.size() < kEventQueueCapacity) queue_note_off(0, key);
  }
}

void ClapInstance::reset() {
  const abi::Plugin* plugin = handle_->plugin;
  if (handle_->active && plugin->reset != nullptr) plugin->reset(plugin);
  std::bitset<128> clap_off_seen;
  std::bitset<16 * 128> midi_off_seen;
  std::erase_if(queue_, [&](const QueuedEvent& e) {
    switch (e.kind) {
      case QueuedEvent::Param: return false;
      case QueuedEvent::NoteOn: return true;
      case QueuedEvent::NoteOff:
        if (e.b1 >= 128 || clap_off_seen.test(e.b1)) return true;
        clap_off_seen.set(e.b1);
        return false;
      case QueuedEvent::Midi: {
        if (!is_midi_note_off(e) || e.b2 >= 128) return true;
        const std::size_t slot = std::size_t{e.b1 & 0x0Fu} * 128 + e.b2;
        if (midi_off_seen.test(slot)) return true;
        midi_off_seen.set(slot);
        return false;
      }
    }
    return true;
  });
  for (QueuedEvent& e : queue_) e.offset = 0;
  for (std::uint8_t key = 0; key < 128; ++key) {
    if (clap_off_seen.test(key) || midi_off_seen.test(key)) held_.reset(key);
  }
  for (std::uint8_t key = 0; key < 128; ++key) {
    if (held_.test(key) && note_mode_ != 0 && queue_.size() < kEventQueueCapacity) {
      QueuedEvent event;
      if (note_mode_ == 1) {
        event.kind = QueuedEvent::NoteOff;
        event.b1 = key;
      } else {
        event.kind = QueuedEvent::Midi;
        event.b1 = kMidiNoteOff;
        event.b2 = key;
      }
      queue_.push_back(event);
    }
  }
  held_.reset();
}

}  // namespace tessaphon::clap_host
