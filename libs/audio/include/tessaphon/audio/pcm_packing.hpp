#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tessaphon/audio/audio_sink.hpp"
#include "tessaphon/host/io_error.hpp"

namespace tessaphon::audio {

// The quantizer of one output channel: its dither generator (xorshift64*, never 0), the width
// of its samples and whether it adds triangular dither. Writers seed the generators the same
// way every time, so two writes of the same audio give the same bytes.
struct DitherState {
  std::uint64_t state = 1;
  std::uint32_t bits = 16;
  bool dither = false;
  friend bool operator==(const DitherState&, const DitherState&) = default;
};

// The generator seed of channel `index`, counted from 0.
std::uint64_t dither_seed(std::size_t index);

// One quantizer per channel, seeded with `dither_seed`.
std::vector<DitherState> make_dither_states(std::uint32_t bits, bool dither, std::size_t channels);

// A float sample as a signed integer of `quantizer.bits` bits: NaN counts as 0, the sample is
// clamped to -1..1, scaled by 2^(bits-1), given triangular dither of +-1 step when on, clamped
// to the integer range and rounded half away from zero.
std::int32_t quantize_sample(DitherState& quantizer, float sample);

// `quantize_sample` for `count` samples of every channel: channel c reads inputs[c] (0.0 past
// its end) and fills outputs[c], which holds at least `count` integers.
void quantize_channels(std::span<DitherState> quantizers,
                       std::span<const std::span<const float>> inputs,
                       std::span<std::int32_t* const> outputs, std::size_t count);

struct PcmFrameFormat {
  std::uint16_t bits = 16;  // 16, 24 or 32
  bool is_float = false;    // 32-bit IEEE float
  bool big_endian = false;  // AIFF
  friend bool operator==(const PcmFrameFormat&, const PcmFrameFormat&) = default;
};

// Interleaves `frames` frames of the planar `inputs` into PCM bytes of `format` and writes them
// whole to `sink`, 4096 frames at a time through the reused `buffer`. There is one output channel
// per quantizer; an output channel without input, or past the end of its input, reads 0.0.
// Float output keeps finite samples as they are, writes NaN as 0 and infinities as +-1.
// Returns the first write failure; packing then stops.
std::expected<void, host::IoError> pack_pcm_frames(AudioSink& sink,
                                                   std::vector<std::uint8_t>& buffer,
                                                   std::span<const std::span<const float>> inputs,
                                                   std::uint64_t frames,
                                                   std::span<DitherState> quantizers,
                                                   PcmFrameFormat format);

}  // namespace tessaphon::audio
