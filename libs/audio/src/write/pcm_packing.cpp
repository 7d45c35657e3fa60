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
  // Below 2^53 the signed conversion is exact, and cheaper than the unsigned one.
  return static_cast<double>(static_cast<std::int64_t>((state * 0x2545F4914F6CDD1DULL) >> 11)) *
         0x1p-53;
}

// Half away from zero; `y` lies within +-2^31, where the truncating conversion is exact and so
// is the difference below. Written without branches: with dither, which way a sample rounds is
// random.
inline std::int64_t round_half_away(double y) {
  const std::int64_t i = static_cast<std::int64_t>(y);
  const double rest = y - static_cast<double>(i);
  return i + static_cast<std::int64_t>(rest >= 0.5) - static_cast<std::int64_t>(rest <= -0.5);
}

inline double full_scale(std::uint32_t bits) {
  return std::ldexp(1.0, static_cast<int>(std::clamp<std::uint32_t>(bits, 1, 32)) - 1);
}

// `scale` is 2^(bits-1) for 1 to 32 bits, so the clamped and rounded value fits 32 bits.
template <bool Dither>
inline std::int32_t quantize_as(std::uint64_t& state, float sample, double scale) {
  // Each clamp is written in the one form that maps onto a single min or max instruction.
  double x = static_cast<double>(sample);
  x = x == x ? x : 0.0;  // NaN
  x = x > -1.0 ? x : -1.0;
  x = x < 1.0 ? x : 1.0;
  double y = x * scale;
  if constexpr (Dither) {
    const std::uint64_t u1 = next_state(state);
    const std::uint64_t u2 = next_state(u1);
    y += uniform(u1) - uniform(u2);
    state = u2;
  }
  const double top = scale - 1.0;
  y = y > -scale ? y : -scale;
  y = y < top ? y : top;
  return static_cast<std::int32_t>(round_half_away(y));
}

inline std::int32_t quantize(DitherState& q, float sample, double scale) {
  return q.dither ? quantize_as<true>(q.state, sample, scale)
                  : quantize_as<false>(q.state, sample, scale);
}

// The low `Bytes` bytes of `v`, least significant first, or the same bytes most significant
// first.
template <int Bytes, bool BigEndian>
inline void store(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < Bytes; ++i)
    out[i] = static_cast<std::uint8_t>(v >> (8 * (BigEndian ? Bytes - 1 - i : i)));
}

// `store` of `a` and then of `b` right after it, put together in a register and written with
// one or two stores rather than one per byte.
template <int Bytes, bool BigEndian>
inline void store_pair(std::uint8_t* out, std::uint32_t a, std::uint32_t b) {
  if constexpr (std::endian::native != std::endian::little) {
    store<Bytes, BigEndian>(out, a);
    store<Bytes, BigEndian>(out + Bytes, b);
  } else {
    constexpr int kBits = 8 * Bytes;
    constexpr std::uint64_t kMask = (std::uint64_t{1} << kBits) - 1;
    const std::uint64_t low = a & kMask, high = b & kMask;
    const std::uint64_t v = BigEndian ? __builtin_bswap64((low << kBits | high) << (64 - 2 * kBits))
                                      : low | high << kBits;
    std::memcpy(out, &v, 2 * Bytes);
  }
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

// One output channel of a block: its samples, how many of them there are (the rest reads 0.0),
// its scale and its quantizer.
struct Column {
  const float* in;
  std::size_t available;
  double scale;
  DitherState* quantizer;
};

inline float sample_at(const Column& column, std::size_t k) {
  return k < column.available ? column.in[k] : 0.0f;
}

// Four samples at a time, for the commonest case: no dither and at most 24 bits. There every
// step of `quantize_as` is exact in single precision too (the scale is a power of two, the
// clamps and 2^(bits-1) - 1 are representable, and so is a sample's distance from its
// truncation), so the integers are the same as the double-precision ones.
using Floats = float __attribute__((vector_size(16)));
using Ints = std::int32_t __attribute__((vector_size(16)));
constexpr std::size_t kLanes = sizeof(Floats) / sizeof(float);
constexpr double kLargestPlainScale = 0x1p23;

inline Floats splat(float v) {
  return Floats{v, v, v, v};
}

inline Ints quantize_lanes(Floats x, Floats scale) {
  const Floats zero = splat(0.0f), one = splat(1.0f), half = splat(0.5f);
  x = x == x ? x : zero;  // NaN
  x = x > -one ? x : -one;
  x = x < one ? x : one;
  Floats y = x * scale;
  y = y > -scale ? y : -scale;
  y = y < scale - one ? y : scale - one;
  const Ints truncated = __builtin_convertvector(y, Ints);
  const Floats rest = y - __builtin_convertvector(truncated, Floats);
  // A true comparison is -1 in every bit: subtracting it rounds up, adding it rounds down.
  return truncated - (rest >= half) + (rest <= -half);
}

// Quantizes samples `first` to `first + count` of a column without dither into `out`.
void quantize_plain(const Column& column, std::size_t first, std::size_t count, std::int32_t* out) {
  const std::size_t have = column.available > first ? std::min(column.available - first, count) : 0;
  const float* in = have > 0 ? column.in + first : nullptr;
  const Floats scale = splat(static_cast<float>(column.scale));
  std::size_t k = 0;
  for (; k + kLanes <= have; k += kLanes) {
    Floats x;
    std::memcpy(&x, in + k, sizeof x);
    const Ints q = quantize_lanes(x, scale);
    std::memcpy(out + k, &q, sizeof q);
  }
  std::uint64_t unused = 0;
  for (; k < have; ++k) out[k] = quantize_as<false>(unused, in[k], column.scale);
  std::fill(out + have, out + count, 0);
}

inline bool plain(const Column& column) {
  return !column.quantizer->dither && column.scale <= kLargestPlainScale;
}

// Packs two channels side by side (or one, when `b` is null) into interleaved frames `stride`
// bytes apart. With dither, each generator is a chain of dependent steps: two chains, held in
// registers, keep the processor busy where one would leave it waiting.
template <int Bytes, bool BigEndian, bool Dither>
void pack_columns(std::uint8_t* out, std::size_t stride, std::size_t count, const Column& a,
                  const Column* b) {
  if (!Dither && plain(a) && (b == nullptr || plain(*b))) {
    constexpr std::size_t kChunk = 256;
    std::int32_t qa[kChunk], qb[kChunk];
    for (std::size_t first = 0; first < count; first += kChunk) {
      const std::size_t n = std::min(kChunk, count - first);
      quantize_plain(a, first, n, qa);
      if (b == nullptr) {
        for (std::size_t k = 0; k < n; ++k, out += stride)
          store<Bytes, BigEndian>(out, static_cast<std::uint32_t>(qa[k]));
      } else {
        quantize_plain(*b, first, n, qb);
        for (std::size_t k = 0; k < n; ++k, out += stride)
          store_pair<Bytes, BigEndian>(out, static_cast<std::uint32_t>(qa[k]),
                                       static_cast<std::uint32_t>(qb[k]));
      }
    }
    return;
  }
  std::uint64_t state_a = a.quantizer->state;
  if (b == nullptr) {
    for (std::size_t k = 0; k < count; ++k, out += stride)
      store<Bytes, BigEndian>(
          out, static_cast<std::uint32_t>(quantize_as<Dither>(state_a, sample_at(a, k), a.scale)));
  } else {
    std::uint64_t state_b = b->quantizer->state;
    for (std::size_t k = 0; k < count; ++k, out += stride) {
      store<Bytes, BigEndian>(
          out, static_cast<std::uint32_t>(quantize_as<Dither>(state_a, sample_at(a, k), a.scale)));
      store<Bytes, BigEndian>(out + Bytes, static_cast<std::uint32_t>(quantize_as<Dither>(
                                               state_b, sample_at(*b, k), b->scale)));
    }
    b->quantizer->state = state_b;
  }
  a.quantizer->state = state_a;
}

// Runs `body(a, b)` over the channels two at a time (`b` null for a channel left alone), pairing
// channels whose dither switches agree.
template <typename Body>
void for_channel_pairs(std::size_t channels, const DitherState* quantizers, Body body) {
  for (std::size_t c = 0; c < channels;) {
    const bool pair = c + 1 < channels && quantizers[c + 1].dither == quantizers[c].dither;
    body(c, pair ? c + 1 : c, pair);
    c += pair ? 2 : 1;
  }
}

template <int Bytes, bool BigEndian>
void pack_integers(std::uint8_t* out, const Block& block, DitherState* quantizers,
                   const double* scales) {
  auto column = [&](std::size_t c) {
    const std::size_t have =
        block.available[c] > block.first ? block.available[c] - block.first : 0;
    return Column{have > 0 ? block.inputs[c] + block.first : nullptr, have, scales[c],
                  &quantizers[c]};
  };
  const std::size_t stride = block.channels * Bytes;
  for_channel_pairs(block.channels, quantizers, [&](std::size_t c, std::size_t d, bool pair) {
    const Column a = column(c), b = column(d);
    std::uint8_t* at = out + c * Bytes;
    if (a.quantizer->dither)
      pack_columns<Bytes, BigEndian, true>(at, stride, block.count, a, pair ? &b : nullptr);
    else
      pack_columns<Bytes, BigEndian, false>(at, stride, block.count, a, pair ? &b : nullptr);
  });
}

template <bool Dither>
void quantize_columns(std::size_t count, const Column& a, std::int32_t* out_a, const Column* b,
                      std::int32_t* out_b) {
  if (!Dither && plain(a) && (b == nullptr || plain(*b))) {
    quantize_plain(a, 0, count, out_a);
    if (b != nullptr) quantize_plain(*b, 0, count, out_b);
    return;
  }
  std::uint64_t state_a = a.quantizer->state;
  if (b == nullptr) {
    for (std::size_t k = 0; k < count; ++k)
      out_a[k] = quantize_as<Dither>(state_a, sample_at(a, k), a.scale);
  } else {
    std::uint64_t state_b = b->quantizer->state;
    for (std::size_t k = 0; k < count; ++k) {
      out_a[k] = quantize_as<Dither>(state_a, sample_at(a, k), a.scale);
      out_b[k] = quantize_as<Dither>(state_b, sample_at(*b, k), b->scale);
    }
    b->quantizer->state = state_b;
  }
  a.quantizer->state = state_a;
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

void quantize_channels(std::span<DitherState> quantizers,
                       std::span<const std::span<const float>> inputs,
                       std::span<std::int32_t* const> outputs, std::size_t count) {
  auto column = [&](std::size_t c) {
    const std::size_t have = c < inputs.size() ? std::min(inputs[c].size(), count) : 0;
    return Column{have > 0 ? inputs[c].data() : nullptr, have, full_scale(quantizers[c].bits),
                  &quantizers[c]};
  };
  for_channel_pairs(
      quantizers.size(), quantizers.data(), [&](std::size_t c, std::size_t d, bool pair) {
        const Column a = column(c), b = column(d);
        if (a.quantizer->dither)
          quantize_columns<true>(count, a, outputs[c], pair ? &b : nullptr, outputs[d]);
        else
          quantize_columns<false>(count, a, outputs[c], pair ? &b : nullptr, outputs[d]);
      });
}

std::expected<void, host::IoError> pack_pcm_frames(AudioSink& sink,
                                                   std::vector<std::uint8_t>& buffer,
                                                   std::span<const std::span<const float>> inputs,
                                                   std::uint64_t frames,
                                                   std::span<DitherState> quantizers,
                                                   PcmFrameFormat format) {
  const std::size_t channels = quantizers.size();
  if (channels == 0) return {};
  const std::size_t bytes = format.is_float ? 4 : std::clamp<std::size_t>(format.bits / 8, 2, 4);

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
