// Building and placing the MIDI takes of a recording pass.
#include "tessaphon/engine/io/midi_take/midi_take.hpp"

#include <algorithm>
#include <memory>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/undo.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/io/midi_take/held_notes.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

// Walks one pass's events into a sequence; the held-note table lives for one take.
class TakeBuilder {
 public:
  TakeBuilder(const tssn::Session& session, const ArmedMidiInput& input, MidiTakeRange range,
              std::span<const std::string> devices, bool loop_recording)
      : session_(session), input_(input), range_(range), devices_(devices) {
    start_tick_ = time::samples_to_tick(session.tempo, range.start, session.sample_rate);
    const std::int64_t end_tick = time::samples_to_tick(session.tempo, range.end, session.sample_rate);
    length_ = std::max<std::int64_t>(base::saturating_sub(end_tick, start_tick_), 1);
    loop_.loop_recording = loop_recording;
    loop_.loop_length = length_;
  }

  void take(const CapturedMidiEvent& e) {
    if (e.status == kPassMarker) {
      if (pass_ < UINT32_MAX) ++pass_;
      return;
    }
    if (e.time >= range_.end) return;
    if (e.time < range_.start) {
      if (pass_ == 0) before_start(e);
      return;
    }
    in_take(e, tick_of(e.time));
  }

  // Ends what is still held, at `position` on the timeline.
  midi::Sequence finish(std::int64_t position, std::int64_t tick) {
    const auto keys = held_notes_of_device(held_, kAllDevices);
    for (const auto& key : keys) end_note(key, tick, 64, position);
    midi::sequence_sort_events(sequence_);
    return std::move(sequence_);
  }

  std::int64_t length() const { return length_; }

  std::int64_t tick_of(std::int64_t time) const {
    const std::int64_t tick = time::samples_to_tick(session_.tempo, time, session_.sample_rate);
    return std::max<std::int64_t>(base::saturating_sub(tick, start_tick_), 0);
  }

 private:
  bool heard(const CapturedMidiEvent& e) const {
    if (midi_event_filtered(session_, e.status)) return false;
    if (input_.device && (e.port >= devices_.size() || devices_[e.port] != *input_.device)) return false;
    if (input_.channel && (e.status & 0x0F) != *input_.channel) return false;
    return true;
  }

  void before_start(const CapturedMidiEvent& e) {
    if (e.status == kDropMarker) {
      // Notes held since before the range are forgotten; the ones begun inside it end at 0.
      for (const auto& key : held_notes_of_device(held_, e.port)) {
        if (held_.at(key).stamp < range_.start) held_.erase(key);
      }
      in_take(e, 0);
      return;
    }
    if (!heard(e)) return;
    const std::uint8_t kind = e.status & 0xF0;
    if (kind != 0x80 && kind != 0x90) return;
    const HeldKey key{e.port, static_cast<std::uint8_t>(e.status & 0x0F), static_cast<std::uint8_t>(e.data1 & 0x7F)};
    if (const auto at = held_.find(key); at != held_.end() && at->second.stamp >= range_.start) {
      in_take(e, 0);
      return;
    }
    const std::uint8_t velocity = e.data2 & 0x7F;
    if (kind == 0x80 || velocity == 0) held_.erase(key);
    else held_[key] = HeldNote{0, 0, velocity, e.time};
  }

  void in_take(const CapturedMidiEvent& e, std::int64_t r) {
    if (e.status == kDropMarker) {
      for (const auto& key : held_notes_of_device(held_, e.port)) end_note(key, r, 64, e.time);
      return;
    }
    if (!heard(e)) return;
    const auto channel = static_cast<std::uint8_t>(e.status & 0x0F);
    const auto k = static_cast<std::uint8_t>(e.data1 & 0x7F);
    const auto v = static_cast<std::uint8_t>(e.data2 & 0x7F);
    const std::int64_t at = std::min(r, length_ - 1);
    const HeldKey key{e.port, channel, k};
    const auto control = [&](midi::CtrlKind::Kind kind, std::uint8_t number, std::int32_t value) {
      sequence_.ctrls.push_back({at, channel, midi::CtrlKind{kind, number}, value});
    };
    switch (e.status & 0xF0) {
      case 0x90:
        if (v > 0) {
          if (held_.contains(key)) end_note(key, r, 64, e.time);
          held_[key] = HeldNote{at, pass_, v, std::max(e.time, range_.start)};
          break;
        }
        end_note(key, r, 64, e.time);
        break;
      case 0x80: end_note(key, r, v, e.time); break;
      case 0xA0: control(midi::CtrlKind::Kind::PolyPressure, k, v); break;
      case 0xB0: control(midi::CtrlKind::Kind::Cc, k, v); break;
      case 0xC0: control(midi::CtrlKind::Kind::Program, 0, k); break;
      case 0xD0: control(midi::CtrlKind::Kind::ChannelPressure, 0, k); break;
      case 0xE0: control(midi::CtrlKind::Kind::PitchBend, 0, v * 128 + k - 8192); break;
      default: break;
    }
  }

  void end_note(const HeldKey& key, std::int64_t r, std::uint8_t release, std::int64_t position) {
    const auto at = held_.find(key);
    if (at == held_.end()) return;
    close_held_note(at->second, key.pitch, key.channel, NoteEnd{r, release, pass_, position}, loop_,
                    sequence_.notes);
    held_.erase(at);
  }

  const tssn::Session& session_;
  const ArmedMidiInput& input_;
  MidiTakeRange range_;
  std::span<const std::string> devices_;
  std::int64_t start_tick_ = 0;
  std::int64_t length_ = 1;
  std::uint32_t pass_ = 0;
  TakeLoop loop_;
  HeldNoteTable held_;
  midi::Sequence sequence_;
};

}  // namespace

bool midi_event_filtered(const tssn::Session& session, std::uint8_t status) {
  if (status < 0x80 || status >= 0xF0) return true;
  std::string_view kind;
  switch (status & 0xF0) {
    case 0x80:
    case 0x90: kind = "notes"; break;
    case 0xA0: kind = "poly_aftertouch"; break;
    case 0xB0: kind = "cc"; break;
    case 0xC0: kind = "program"; break;
    case 0xD0: kind = "mono_aftertouch"; break;
    default: kind = "pitch_bend"; break;
  }
  return session.edit.flags.contains("midi.filter." + std::string(kind));
}

midi::Sequence build_midi_take(const tssn::Session& session, const ArmedMidiInput& input, MidiTakeRange range,
                               const LoopPassInfo& loop, std::span<const CapturedMidiEvent> events,
                               std::span<const std::string> devices) {
  TakeBuilder builder(session, input, range, devices, loop.kind != LoopPassInfo::Kind::Linear);
  const std::size_t used = std::min(events.size(), kTakeEventLimit);
  for (std::size_t i = 0; i < used; ++i) builder.take(events[i]);
  if (loop.kind == LoopPassInfo::Kind::LoopConfirmed && events.size() <= kTakeEventLimit) {
    const std::int64_t q = std::clamp(loop.confirmed_end, range.start, range.end);
    return builder.finish(q, builder.tick_of(q));
  }
  return builder.finish(range.end, builder.length());
}

MidiTakeOutcome commit_midi_takes(Engine& engine, MidiTakeRange range, const LoopPassInfo& loop,
                                  std::span<const CapturedMidiEvent> events, std::span<const std::string> devices,
                                  std::span<const ArmedMidiInput> armed, bool suppress_undo) {
  const auto before = engine.shared_session();
  MidiTakeOutcome outcome;
  if (range.end <= range.start) return outcome;
  const std::size_t used = std::min(events.size(), kTakeEventLimit);
  for (std::size_t i = 0; i < used; ++i) {
    const auto& e = events[i];
    if (e.status == kDropMarker && e.time >= range.start && e.time < range.end) ++outcome.drops;
  }
  if (events.size() > kTakeEventLimit) ++outcome.drops;

  struct Take {
    std::uint64_t track;
    std::string name;
    midi::Sequence sequence;
  };
  std::vector<Take> takes;
  for (const auto& track : engine.session().tracks) {
    const auto input = std::find_if(armed.begin(), armed.end(), [&](const ArmedMidiInput& a) { return a.track == track.id; });
    if (input == armed.end()) continue;
    auto sequence = build_midi_take(engine.session(), *input, range, loop, events, devices);
    if (sequence.notes.empty() && sequence.ctrls.empty()) continue;
    takes.push_back({track.id, track.name, std::move(sequence)});
  }
  for (auto& take : takes) {
    auto& session = engine.session_mut();
    auto id = tssn::allocate_id(session);
    if (!id) break;  // the id space is spent: no further clip can be made
    const auto* track = tssn::find_track(std::as_const(session.tracks), take.track);
    // A track without an active playlist cannot hold the clip; its id is not reported.
    const bool placeable = track != nullptr && track->active_playlist < track->playlists.size();
    if (!placeable) continue;
    tssn::Clip clip;
    clip.id = *id;
    clip.name = take.name;
    clip.start = range.start;
    clip.length = std::max<std::int64_t>(base::saturating_sub(range.end, range.start), 1);
    clip.content.kind = tssn::ClipContent::Kind::Midi;
    clip.content.sequence = std::move(take.sequence);
    place_clip_on_track(session, take.track, std::move(clip));
    outcome.clip_ids.push_back(*id);
  }
  if (!suppress_undo && !outcome.clip_ids.empty()) push_undo(engine, "Record", before);
  return outcome;
}

}  // namespace tessaphon::engine
