#pragma once
// Sessions whose audio comes from WAV files written to disk and read back through the audio
// library: silence with loud bursts at known places.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "scratch_folder.hpp"
#include "session_builder.hpp"
#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/tssn/session.hpp"
#include "tessaphon/tssn/source_audio.hpp"
#include "wav_fixture.hpp"

namespace tessaphon::engine::testing {

// A mono 16-bit WAV of `frames` frames, silent except for full-scale-half square bursts over
// each [start, end).
inline std::string burst_wav(std::uint32_t rate, std::uint32_t frames,
                             const std::vector<std::pair<std::uint32_t, std::uint32_t>>& bursts) {
  std::string out = "RIFF";
  put_le(out, 36 + frames * 2, 4);
  out += "WAVEfmt ";
  put_le(out, 16, 4);
  put_le(out, 1, 2);
  put_le(out, 1, 2);
  put_le(out, rate, 4);
  put_le(out, rate * 2, 4);
  put_le(out, 2, 2);
  put_le(out, 16, 2);
  out += "data";
  put_le(out, frames * 2, 4);
  for (std::uint32_t f = 0; f < frames; ++f) {
    std::int16_t value = 0;
    for (const auto& [from, to] : bursts) {
      if (f >= from && f < to) value = (f % 2 == 0) ? 16384 : -16384;
    }
    put_le(out, static_cast<std::uint16_t>(value), 2);
  }
  return out;
}

// Writes the WAV into `folder`, reads it back, and stores its audio as source `source`.
inline void load_wav_source(tssn::Session& session, const ScratchFolder& folder, std::uint64_t source,
                            const std::string& bytes) {
  const auto path = folder / ("source" + std::to_string(source) + ".wav");
  write_text(path, bytes);
  std::ifstream in(path, std::ios::binary);
  const std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<std::uint8_t> data(read.begin(), read.end());
  auto decoded = audio::decode_audio_file(data, "wav");
  ASSERT_TRUE(decoded.has_value());
  session.source_audio[source] = tssn::build_source_audio(std::move(*decoded));
}

}  // namespace tessaphon::engine::testing
