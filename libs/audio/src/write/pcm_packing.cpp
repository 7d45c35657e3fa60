#include "tessaphon/audio/pcm_packing.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace tessaphon::audio {
namespace {

constexpr std::size_t kBlockFrames = 4096;

// One step of xorshift64*'s state.
inline std::uint64_t next_state(std::uint64_t x) {
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  return x;
}

// The generator's output for a state: the top 53 bits of the scrambled state, in [0, 1).
inline double uniform(std::uint64_t state) {
  return static_cast<double>((state * 0x2545F4914F6CDD1DULL) >> 11) * 0x1p-53;
}

// Half away from zero; `y` lies within +-2^31, where the truncating conversion is exact and so
// is the difference below.
inline std::int64_t round_half_away(double y) {
  std::int64_t i = static_cast<std::int64_t>(y);
  const double rest = y - static_cast<double>(i);
  if (rest >= 0.5) ++i;
  if (rest <= -0.5) --i;
  return i;
}

inline double full_scale(std::uint32_t bits) {
  return std::ldexp(1.0, static_cast<int>(std::clamp<std::uint32_t>(bits, 1, 32)) - 1);
}

inline std::int32_t quantize(DitherState& q, float sample, double scale) {
  const double x = std::isnan(sample) ? 0.0 : std::clamp(static_cast<double>(sample), -1.0, 1.0);
  double y = x * scale;
  if (q.dither) {
    const std::uint64_t u1 = next_state(q.state);
    const std::uint64_t u2 = next_state(u1);
    y += uniform(u1) - uniform(u2);
    q.state = u2;
  }
  y = std::clamp(y, -scale, scale - 1.0);
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(round_half_away(y), INT32_MIN, INT32_MAX));
}

// The low `Bytes` bytes of `v`, least significant first, or the same bytes most significant
// first.
template <int Bytes, bool BigEndian>
inline void store(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < Bytes; ++i)
    out[i] = static_cast<std::uint8_t>(v >> (8 * (BigEndian ? Bytes - 1 - i : i)));
}

inline float clean_float(float sample) {
  if (std::isnan(sample)) return 0.0f;
  if (std::isinf(sample)) return sample > 0 ? 1.0f : -1.0f;
  return sample;
}

struct Block {
  const float* const* inputs;
  const std::size_t* available;  // samples each output channel has; 0 past the inputs
  std::size_t channels;
  std::size_t first;
  std::size_t count;
};

template <int Bytes, bool BigEndian>
void pack_integers(std::uint8_t* out, const Block& block, DitherState* quantizers,
                   const double* scales) {
  for (std::size_t k = block.first; k < block.first + block.count; ++k) {
    for (std::size_t c = 0; c < block.channels; ++c) {
      const float sample = k < block.available[c] ? block.inputs[c][k] : 0.0f;
      store<Bytes, BigEndian>(
          out, static_cast<std::uint32_t>(quantize(quantizers[c], sample, scales[c])));
      out += Bytes;
    }
  }
}

template <bool BigEndian>
void pack_floats(std::uint8_t* out, const Block& block) {
  for (std::size_t k = block.first; k < block.first + block.count; ++k) {
    for (std::size_t c = 0; c < block.channels; ++c) {
      const float sample = k < block.available[c] ? block.inputs[c][k] : 0.0f;
      store<4, BigEndian>(out, std::bit_cast<std::uint32_t>(clean_float(sample)));
      out += 4;
    }
  }
}

}  // namespace

std::uint64_t dither_seed(std::size_t index) {
  const std::uint64_t seed =
      (static_cast<std::uint64_t>(index) + 1) * 0xD1B54A32D192ED03ULL ^ 0x9E3779B97F4A7C15ULL;
  return seed == 0 ? 1 : seed;
}

std::vector<DitherState> make_dither_states(std::uint32_t bits, bool dither, std::size_t channels) {
  std::vector<DitherState> states(channels);
  for (std::size_t i = 0; i < channels; ++i) states[i] = DitherState{dither_seed(i), bits, dither};
  return states;
}

std::int32_t quantize_sample(DitherState& quantizer, float sample) {
  return quantize(quantizer, sample, full_scale(quantizer.bits));
}

void quantize_samples(DitherState& quantizer, std::span<const float> samples,
                      std::span<std::int32_t> out) {
  const double scale = full_scale(quantizer.bits);
  for (std::size_t i = 0; i < samples.size(); ++i) out[i] = quantize(quantizer, samples[i], scale);
}

std::expected<void, host::IoError> pack_pcm_frames(AudioSink& sink,
                                                   std::vector<std::uint8_t>& buffer,
                                                   std::span<const std::span<const float>> inputs,
                                                   std::uint64_t frames,
                                                   std::span<DitherState> quantizers,
                                                   PcmFrameFormat format) {
  const std::size_t channels = quantizers.size();
  if (channels == 0) return {};
  const std::size_t bytes = format.is_float ? 4 : std::clamp<std::size_t>(format.bits / 8, 1, 4);

  std::vector<const float*> pointers(channels, nullptr);
  std::vector<std::size_t> available(channels, 0);
  std::vector<double> scales(channels);
  for (std::size_t c = 0; c < channels; ++c) {
    if (c < inputs.size()) {
      pointers[c] = inputs[c].data();
      available[c] = inputs[c].size();
    }
    scales[c] = full_scale(quantizers[c].bits);
  }

  for (std::uint64_t first = 0; first < frames; first += kBlockFrames) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlockFrames, frames - first));
    const Block block{pointers.data(), available.data(), channels, static_cast<std::size_t>(first),
                      count};
    buffer.resize(count * channels * bytes);
    std::uint8_t* out = buffer.data();
    if (format.is_float) {
      format.big_endian ? pack_floats<true>(out, block) : pack_floats<false>(out, block);
    } else if (format.big_endian) {
      switch (bytes) {
        case 1:
          pack_integers<1, true>(out, block, quantizers.data(), scales.data());
          break;
        case 2:
          pack_integers<2, true>(out, block, quantizers.data(), scales.data());
          break;
        case 3:
          pack_integers<3, true>(out, block, quantizers.data(), scales.data());
          break;
        default:
          pack_integers<4, true>(out, block, quantizers.data(), scales.data());
          break;
      }
    } else {
      switch (bytes) {
        case 1:
          pack_integers<1, false>(out, block, quantizers.data(), scales.data());
          break;
        case 2:
          pack_integers<2, false>(out, block, quantizers.data(), scales.data());
          break;
        case 3:
          pack_integers<3, false>(out, block, quantizers.data(), scales.data());
          break;
        default:
          pack_integers<4, false>(out, block, quantizers.data(), scales.data());
          break;
      }
    }
    if (auto written = audio_sink_write_all(sink, buffer); !written) return written;
  }
  return {};
}

}  // namespace tessaphon::audio
