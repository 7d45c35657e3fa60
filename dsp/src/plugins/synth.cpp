#include "tessaphon/dsp/plugins/synth.hpp"

#include <unistd.h>

#include "tessaphon/base/audio_thread.hpp"

namespace tessaphon::dsp {

bool is_release_like(const InstrumentEvent& event) {
  const std::uint8_t kind = event.kind();
  return kind == InstrumentEvent::kNoteOff || kind == InstrumentEvent::kAllNotesOff ||
         (kind == 3 && event.note() == 0);
}

std::vector<InstrumentEvent> new_instrument_event_list() {
  std::vector<InstrumentEvent> events;
  events.reserve(kEventQueueCapacity);
  return events;
}

void warn_event_dropped() {
  if (base::is_audio_thread()) return;
  static constexpr char kLine[] =
      "warn tessaphon_dsp::plugins::synth: instrument event queue full; dropping event\n";
  [[maybe_unused]] const auto written = ::write(2, kLine, sizeof(kLine) - 1);
}

bool push_instrument_event(std::vector<InstrumentEvent>& events, std::uint64_t offset,
                           std::uint64_t packed) {
  const InstrumentEvent event{packed, offset};
  if (events.size() < kEventQueueCapacity) {
    events.push_back(event);
    return true;
  }
  if (events.empty()) return false;
  if (is_release_like(event)) {
    for (std::size_t i = events.size(); i-- > 0;) {
      if (!is_release_like(events[i])) {
        events[i] = event;
        return true;
      }
    }
    events.back().packed =
        (events.back().packed & ~std::uint64_t{0xFF}) | InstrumentEvent::kAllNotesOff;
    return true;
  }
  warn_event_dropped();
  return false;
}

bool is_protected(const SynthEvent& event) {
  return event.kind == SynthEvent::kNoteOff || event.kind == SynthEvent::kAllNotesOff ||
         (event.kind == SynthEvent::kPedal && event.data1 == 0);
}

std::vector<SynthEvent> new_synth_event_queue() {
  std::vector<SynthEvent> queue;
  queue.reserve(kEventQueueCapacity);
  return queue;
}

bool push_synth_event(std::vector<SynthEvent>& queue, const SynthEvent& event) {
  if (queue.size() < kEventQueueCapacity) {
    queue.push_back(event);
    return true;
  }
  if (queue.empty()) return false;
  if (is_protected(event)) {
    for (std::size_t i = queue.size(); i-- > 0;) {
      if (!is_protected(queue[i])) {
        queue[i] = event;
        return true;
      }
    }
    queue.back().kind = SynthEvent::kAllNotesOff;
    return true;
  }
  warn_event_dropped();
  return false;
}

}  // namespace tessaphon::dsp
