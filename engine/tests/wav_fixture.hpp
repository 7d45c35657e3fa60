#pragma once
// Small WAV files built in memory for the tests that read audio from disk.
#include <cstdint>
#include <string>

namespace tessaphon::engine::testing {

inline void put_le(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 16-bit PCM WAV file of `frames` frames holding a slow ramp.
inline std::string wav_bytes(std::uint16_t channels, std::uint32_t rate, std::uint32_t frames) {
  const std::uint32_t data = frames * channels * 2;
  std::string out = "RIFF";
  put_le(out, 36 + data, 4);
  out += "WAVEfmt ";
  put_le(out, 16, 4);
  put_le(out, 1, 2);
  put_le(out, channels, 2);
  put_le(out, rate, 4);
  put_le(out, rate * channels * 2, 4);
  put_le(out, channels * 2u, 2);
  put_le(out, 16, 2);
  out += "data";
  put_le(out, data, 4);
  out.reserve(out.size() + data);
  for (std::uint32_t f = 0; f < frames; ++f) {
    for (std::uint16_t c = 0; c < channels; ++c) put_le(out, f % 1000, 2);
  }
  return out;
}

}  // namespace tessaphon::engine::testing
