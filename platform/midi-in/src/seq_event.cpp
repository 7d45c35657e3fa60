#include "seq_event.hpp"

namespace tessaphon::midi_in {

std::size_t decode_seq_event(const snd_seq_event_t& event, PortAddress subscribed, snd_midi_event_t* parser,
                             std::span<std::uint8_t> out) {
  if (event.source.client != subscribed.client || event.source.port != subscribed.port) return 0;
  snd_midi_event_reset_decode(parser);
  const long n = snd_midi_event_decode(parser, out.data(), static_cast<long>(out.size()), &event);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace tessaphon::midi_in
