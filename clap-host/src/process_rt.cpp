// Audio thread. Splits a block into pieces of at most the prepared size, hands each to the plug-in
// with its events and the transport, and copies the audio in and out; allocates nothing.
#include <algorithm>
#include <cmath>
#include <limits>

#include "clap_instance.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::clap_host {

namespace {

constexpr std::string_view kProcessTarget = "tessaphon_clap_host::plugin";
constexpr std::uint32_t kAlwaysSetTransportFlags = abi::kTransportHasTempo | abi::kTransportHasBeatsTimeline |
                                                   abi::kTransportHasSecondsTimeline |
                                                   abi::kTransportHasTimeSignature;
constexpr std::uint32_t kMaxSignaturePart = 65535;
constexpr std::uint16_t kFallbackSignaturePart = 4;

void fill_transport_rt(abi::EventTransport& event, const dsp::TransportInfo& t) {
  event = abi::EventTransport{};
  event.header = {sizeof(abi::EventTransport), 0, abi::kCoreEventSpace, abi::kEventTransport, 0};
  event.flags = kAlwaysSetTransportFlags;
  if (t.playing) event.flags |= abi::kTransportIsPlaying;
  if (t.recording) event.flags |= abi::kTransportIsRecording;
  event.song_pos_beats = to_fixed_point(t.position_beats);
  event.song_pos_seconds = to_fixed_point(t.position_seconds);
  event.tempo = t.tempo;
  event.bar_start = to_fixed_point(t.bar_start_beats);
  const bool bar_fits = t.bar_number >= std::numeric_limits<std::int32_t>::min() &&
                        t.bar_number <= std::numeric_limits<std::int32_t>::max();
  event.bar_number = bar_fits ? static_cast<std::int32_t>(t.bar_number) : 0;
  event.tsig_num = t.time_signature_numerator <= kMaxSignaturePart ? static_cast<std::uint16_t>(t.time_signature_numerator)
                                                                   : kFallbackSignaturePart;
  event.tsig_denom = t.time_signature_denominator <= kMaxSignaturePart
                         ? static_cast<std::uint16_t>(t.time_signature_denominator)
                         : kFallbackSignaturePart;
}

void convert_event_rt(InputEventSlot& slot, const QueuedEvent& e, std::uint32_t time) {
  switch (e.kind) {
    case QueuedEvent::Param:
      slot.tag = InputEventSlot::Param;
      slot.param = abi::EventParamValue{};
      slot.param.header = {sizeof(abi::EventParamValue), time, abi::kCoreEventSpace, abi::kEventParamValue, 0};
      slot.param.param_id = e.param_id;
      slot.param.cookie = nullptr;
      slot.param.note_id = -1;
      slot.param.port_index = -1;
      slot.param.channel = -1;
      slot.param.key = -1;
      slot.param.value = e.value;
      break;
    case QueuedEvent::NoteOn:
    case QueuedEvent::NoteOff:
      slot.tag = InputEventSlot::Note;
      slot.note = abi::EventNote{};
      slot.note.header = {sizeof(abi::EventNote), time, abi::kCoreEventSpace,
                          e.kind == QueuedEvent::NoteOn ? abi::kEventNoteOn : abi::kEventNoteOff, 0};
      slot.note.note_id = -1;
      slot.note.port_index = 0;
      slot.note.channel = 0;
      slot.note.key = e.b1;
      slot.note.velocity = e.kind == QueuedEvent::NoteOn ? e.value : 0.0;
      break;
    case QueuedEvent::Midi:
      slot.tag = InputEventSlot::Midi;
      slot.midi = abi::EventMidi{};
      slot.midi.header = {sizeof(abi::EventMidi), time, abi::kCoreEventSpace, abi::kEventMidi, 0};
      slot.midi.port_index = 0;
      slot.midi.data[0] = e.b1;
      slot.midi.data[1] = e.b2;
      slot.midi.data[2] = e.b3;
      break;
  }
}

void refill_port_set_rt(AudioPortSet& set) {
  for (std::size_t p = 0; p < set.channels.size(); ++p) {
    for (std::size_t c = 0; c < set.channels[p].size(); ++c) set.pointers[p][c] = set.channels[p][c].data();
    abi::AudioBuffer& buffer = set.buffers[p];
    buffer.data32 = set.pointers[p].data();
    buffer.data64 = nullptr;
    buffer.channel_count = static_cast<std::uint32_t>(set.pointers[p].size());
    buffer.latency = 0;
    buffer.constant_mask = 0;
  }
}

}  // namespace

std::int64_t to_fixed_point(double value) {
  if (!std::isfinite(value)) return 0;
  const double scaled = std::round(value * abi::kFixedPointFactor);
  if (scaled >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (scaled <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(scaled);
}

const char* ClapInstance::call_plugin_rt(std::size_t start, std::size_t length, std::size_t event_count) {
  ClapPluginHandle& h = *handle_;
  const abi::Plugin* plugin = h.plugin;
  if (!h.active) return "not active";
  if (length == 0 || length > h.activated_size || length > inputs_.frame_capacity || length > outputs_.frame_capacity)
    return "block larger than the activated size";
  if (!h.processing) {
    if (plugin->start_processing != nullptr && !plugin->start_processing(plugin))
      return "start_processing failed";
    h.processing = true;
  }
  if (plugin->process == nullptr) return "plugin has no process";
  h.input.slots.clear();
  for (std::size_t i = 0; i < event_count && h.input.slots.size() < kEventListCapacity; ++i) {
    const QueuedEvent& e = queue_[i];
    const std::uint32_t time = e.offset > start ? static_cast<std::uint32_t>(e.offset - start) : 0;
    h.input.slots.emplace_back();
    convert_event_rt(h.input.slots.back(), e, time);
  }
  refill_port_set_rt(inputs_);
  refill_port_set_rt(outputs_);
  if (transport_) fill_transport_rt(transport_event_, *transport_);
  abi::Process call{};
  call.steady_time = steady_time_;
  call.frames_count = static_cast<std::uint32_t>(length);
  call.transport = transport_ ? &transport_event_ : nullptr;
  call.audio_inputs = inputs_.buffers.data();
  call.audio_outputs = outputs_.buffers.data();
  call.audio_inputs_count = static_cast<std::uint32_t>(inputs_.buffers.size());
  call.audio_outputs_count = static_cast<std::uint32_t>(outputs_.buffers.size());
  call.in_events = &h.input.events;
  call.out_events = &h.output.events;
  h.output.values.clear();
  const std::int32_t status = plugin->process(plugin, &call);
  if (!h.output.values.empty()) {
    ClapHostShared& host = *h.host;
    if (host.queue_lock.try_lock()) {
      for (const ReportedChange& change : h.output.values) {
        if (host.reported.size() >= kReportedChangeCapacity) break;
        host.reported.push_back(change);
      }
      host.queue_lock.unlock();
    }
    h.output.values.clear();
  }
  if (status == abi::kProcessError) return "plugin reported a processing error";
  return nullptr;
}

void ClapInstance::process(dsp::ChannelBuffers buffers, std::size_t frames) {
  if (!handle_->active || prepared_size_ == 0) return;
  const std::size_t n = std::min(channels_, buffers.size());
  if (n == 0) return;
  std::size_t total = frames;
  for (std::size_t c = 0; c < n; ++c) total = std::min(total, buffers[c].size());
  if (total == 0) return;
  const auto last = static_cast<std::uint32_t>(std::min<std::size_t>(total - 1, std::numeric_limits<std::uint32_t>::max()));
  for (QueuedEvent& e : queue_) e.offset = std::min(e.offset, last);
  for (std::size_t start = 0; start < total;) {
    const std::size_t length = std::min(total - start, prepared_size_);
    const std::size_t end = start + length;
    if (main_input_ && !inputs_.channels[*main_input_].empty()) {
      auto& port = inputs_.channels[*main_input_];
      for (std::size_t k = 0; k < port.size(); ++k) {
        const auto& host = buffers[std::min(k, n - 1)];
        if (port[k].size() >= length && host.size() >= end)
          std::copy(host.begin() + static_cast<std::ptrdiff_t>(start), host.begin() + static_cast<std::ptrdiff_t>(end),
                    port[k].begin());
      }
    }
    std::size_t events = 0;
    while (events < queue_.size() && queue_[events].offset < end) ++events;
    const auto called = call_plugin_rt(start, length, events);
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(events));
    steady_time_ = steady_time_ > std::numeric_limits<std::int64_t>::max() - static_cast<std::int64_t>(length)
                       ? std::numeric_limits<std::int64_t>::max()
                       : steady_time_ + static_cast<std::int64_t>(length);
    if (called != nullptr) {
      // The message's parts go to the logger unjoined, so a failing piece allocates nothing.
      log::debug(kProcessTarget, "{}: CLAP processing: {}", descriptor_.id, called);
    } else if (main_output_) {
      const auto& port = outputs_.channels[*main_output_];
      const std::size_t p = port.size();
      if (n == 1 && p >= 2) {
        auto& host = buffers[0];
        if (host.size() >= end) {
          const std::size_t count = std::min({length, port[0].size(), port[1].size()});
          for (std::size_t i = 0; i < count; ++i) host[start + i] = (port[0][i] + port[1][i]) * 0.5f;
        }
      } else if (p > 0) {
        for (std::size_t k = 0; k < n; ++k) {
          auto& host = buffers[k];
          const auto& source = port[std::min(k, p - 1)];
          if (host.size() >= end && source.size() >= length)
            std::copy(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(length),
                      host.begin() + static_cast<std::ptrdiff_t>(start));
        }
      }
    }
    start = end;
  }
}

}  // namespace tessaphon::clap_host
