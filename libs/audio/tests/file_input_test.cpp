// Decoding from an opened file, read range by range, against decoding the same bytes in memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/file_input.hpp"
#include "temp_folder.hpp"

namespace tessaphon::audio {
namespace {

std::string data_path(const std::string& name) { return std::string(TESSAPHON_TEST_DATA) + "/" + name; }

std::vector<std::uint8_t> bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::expected<ByteSource, AudioError> open_source(const std::string& path) {
  return file_byte_source(base::FileHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC)));
}

TEST(FileInput, DecodesAsTheSameBytesInMemoryDo) {
  // The own readers stream the PCM files; the others go through the whole file in memory.
  for (const char* name : {"tone.wav", "tone.aiff", "tone.flac", "tone.mp3", "tone.m4a"}) {
    const auto path = data_path(name);
    auto source = open_source(path);
    ASSERT_TRUE(source) << name;
    const auto from_file = decode_audio_source(*source, std::nullopt);
    const auto from_memory = decode_audio_file(bytes_of(path), std::nullopt);
    ASSERT_TRUE(from_file) << name << ": " << fmt_audio_error(from_file.error());
    ASSERT_TRUE(from_memory) << name;
    EXPECT_EQ(*from_file, *from_memory) << name;
  }
}

TEST(FileInput, AFileCutShortAfterOpeningIsABrokenFileNotACrash) {
  testing::TempFolder folder;
  const auto path = folder.file("cut.wav");
  std::filesystem::copy_file(data_path("tone.wav"), path);
  auto source = open_source(path);
  ASSERT_TRUE(source);
  std::filesystem::resize_file(path, 100);
  const auto decoded = decode_audio_source(*source, std::nullopt);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().kind, AudioErrorKind::Malformed);
}

TEST(FileInput, RefusesWhatIsNotARegularFile) {
  testing::TempFolder folder;
  const auto path = folder.file("folder");
  std::filesystem::create_directory(path);
  EXPECT_FALSE(file_byte_source(base::FileHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC))));
  EXPECT_FALSE(file_byte_source(base::FileHandle()));
}

}  // namespace
}  // namespace tessaphon::audio
