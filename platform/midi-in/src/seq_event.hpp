#pragma once
// Turning one sequencer event into the bytes of a MIDI message.
#include <alsa/asoundlib.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "tessaphon/midi_in/midi_in.hpp"

namespace tessaphon::midi_in {

// The message bytes of `event` written to `out`, or 0 when the event is to be ignored: anything
// that does not come from the port the connection subscribed to (another client may write to our
// port directly) and events that carry no MIDI message.
std::size_t decode_seq_event(const snd_seq_event_t& event, PortAddress subscribed, snd_midi_event_t* parser,
                             std::span<std::uint8_t> out);

}  // namespace tessaphon::midi_in
