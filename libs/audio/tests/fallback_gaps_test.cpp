// FLAC frames carry their sample positions: a frame missing from a file becomes silence of its
// length when the general decoding library reads it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"

#include "bytes_view.hpp"

namespace tessaphon::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testing::data_file;

// blocks.flac: 3,300 mono frames at 22,050 Hz made by `flac -b 1024`, so frames 0 to 2 hold 1,024
// samples each and frame 3 the last 228. Frame k starts at its sync code, whose header's fifth
// byte is k. (The library places a frame by its number times its own block size, so the gaps
// tested lie before full-size frames.)
constexpr std::size_t kBlock = 1024;
constexpr std::size_t kFrames = 3300;

std::size_t frame_start(const Bytes& file, std::uint8_t number) {
  for (std::size_t i = 42; i + 4 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xF8 && file[i + 3] == 0x08 && file[i + 4] == number) return i;
  ADD_FAILURE() << "no frame " << int{number};
  return 0;
}

Bytes without_frame(const Bytes& file, std::uint8_t number) {
  Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(frame_start(file, number)));
  cut.insert(cut.end(), file.begin() + static_cast<std::ptrdiff_t>(frame_start(file, number + 1)), file.end());
  return cut;
}

// The declared total samples of STREAMINFO (its low 32 bits).
void declare_frames(Bytes& file, std::uint32_t frames) {
  for (int i = 0; i < 4; ++i) file[22 + i] = static_cast<std::uint8_t>(frames >> (24 - 8 * i));
}

TEST(FallbackGaps, MissingFramesBecomeSilenceOfTheirLength) {
  const auto whole = data_file("blocks.flac");
  const auto reference = decode_audio_file(whole, std::nullopt);
  ASSERT_TRUE(reference) << fmt_audio_error(reference.error());
  ASSERT_EQ(reference->info.frames, kFrames);
  const auto& original = reference->buffer.planes.at(0);

  struct Case {
    const char* name;
    std::uint8_t missing;
  };
  for (const Case c : {Case{"middle", 1}, Case{"first", 0}}) {
    const auto decoded = decode_audio_file(without_frame(whole, c.missing), std::nullopt);
    ASSERT_TRUE(decoded) << c.name << ": " << fmt_audio_error(decoded.error());
    EXPECT_EQ(decoded->info.frames, kFrames) << c.name;
    const auto& plane = decoded->buffer.planes.at(0);
    ASSERT_EQ(plane.size(), kFrames) << c.name;
    const std::size_t gap_start = c.missing * kBlock;
    for (std::size_t i = 0; i < kFrames; ++i) {
      const bool in_gap = i >= gap_start && i < gap_start + kBlock;
      ASSERT_EQ(plane[i], in_gap ? 0.0f : original[i]) << c.name << " at " << i;
    }
  }
}

TEST(FallbackGaps, GapLongerThanTheDeclaredRestIsNotFilled) {
  // The file now claims 1,500 frames: after the first frame only 476 are left, fewer than the gap.
  auto file = without_frame(data_file("blocks.flac"), 1);
  declare_frames(file, 1500);
  const auto decoded = decode_audio_file(file, std::nullopt);
  ASSERT_TRUE(decoded) << fmt_audio_error(decoded.error());
  EXPECT_EQ(decoded->info.frames, kFrames - kBlock);
}

}  // namespace
}  // namespace tessaphon::audio
