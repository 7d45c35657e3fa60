#include "tessaphon/audio/audio_sink.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "bytes_view.hpp"
#include "temp_folder.hpp"
#include "tessaphon/host/file_ops.hpp"

namespace tessaphon::audio {
namespace {

using testing::Bytes;

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(AudioSink, MemoryWritesAtItsPositionAndFillsGaps) {
  AudioSink sink = AudioSink::to_memory();
  ASSERT_TRUE(audio_sink_write_all(sink, as_bytes("abcdef")));
  EXPECT_EQ(encoder_sink_seek(sink, SeekOrigin::Start, 2).value(), 2u);
  ASSERT_TRUE(audio_sink_write_all(sink, as_bytes("XY")));
  EXPECT_EQ(audio_sink_position(sink).value(), 4u);
  EXPECT_EQ(encoder_sink_seek(sink, SeekOrigin::End, 2).value(), 8u);
  ASSERT_TRUE(audio_sink_write_all(sink, as_bytes("z")));
  EXPECT_EQ(sink.bytes(), (Bytes{'a', 'b', 'X', 'Y', 'e', 'f', 0, 0, 'z'}));
}

TEST(AudioSink, MemorySeekTargets) {
  struct Case {
    SeekOrigin origin;
    std::int64_t offset;
    std::optional<std::uint64_t> target;  // nothing: refused, position kept at 5
  };
  const Case cases[] = {
      {SeekOrigin::Start, 0, 0},
      {SeekOrigin::Start, -1, std::nullopt},
      {SeekOrigin::End, -10, 0},
      {SeekOrigin::End, -11, std::nullopt},
      {SeekOrigin::Current, -5, 0},
      {SeekOrigin::Current, -15, std::nullopt},  // 10 bytes before the start
      {SeekOrigin::Current, 3, 8},
      {SeekOrigin::Current, INT64_MAX, 5 + std::uint64_t{INT64_MAX}},
      {SeekOrigin::Current, INT64_MIN, std::nullopt},
  };
  for (const auto& c : cases) {
    AudioSink sink = AudioSink::to_memory();
    ASSERT_TRUE(audio_sink_write_all(sink, as_bytes("0123456789")));
    ASSERT_TRUE(encoder_sink_seek(sink, SeekOrigin::Start, 5));
    const auto moved = encoder_sink_seek(sink, c.origin, c.offset);
    if (c.target) {
      EXPECT_EQ(moved.value(), *c.target) << c.offset;
      continue;
    }
    ASSERT_FALSE(moved) << c.offset;
    EXPECT_EQ(moved.error().message, "invalid seek to a negative or overflowing position");
    EXPECT_EQ(audio_sink_position(sink).value(), 5u);
  }
}

TEST(AudioSink, FileSinkBuffersSeeksAndPatches) {
  testing::TempFolder folder;
  const std::string path = folder.file("out.bin");
  auto file = host::SystemFileOps().create_new(path, true);
  ASSERT_TRUE(file);
  AudioSink sink = AudioSink::to_file(std::move(*file), 8);
  ASSERT_TRUE(audio_sink_write_all(sink, as_bytes("abc")));
  EXPECT_TRUE(testing::read_file(path).empty());  // still in the buffer
  EXPECT_EQ(audio_sink_position(sink).value(), 3u);
  ASSERT_TRUE(audio_sink_write_all(sink, as_bytes("defghijklmnop")));  // larger than the buffer
  ASSERT_TRUE(encoder_sink_seek(sink, SeekOrigin::Start, 1));
  ASSERT_TRUE(audio_sink_write_all(sink, as_bytes("B")));
  EXPECT_EQ(encoder_sink_seek(sink, SeekOrigin::End, 0).value(), 16u);
  ASSERT_TRUE(audio_sink_write_all(sink, as_bytes("q")));
  auto handle = sink.take_file();
  ASSERT_TRUE(handle);
  EXPECT_EQ(testing::read_file(path),
            Bytes(as_bytes("aBcdefghijklmnopq").begin(), as_bytes("aBcdefghijklmnopq").end()));
}

// Runs larger than the buffer, and a buffer larger than what the file is given in one call,
// arrive whole and in order.
TEST(AudioSink, FileSinkWritesLongRunsWholeAndInOrder) {
  testing::TempFolder folder;
  const std::string path = folder.file("long.bin");
  auto file = host::SystemFileOps().create_new(path, true);
  ASSERT_TRUE(file);
  Bytes expected((std::size_t{5} << 20) + 12345);
  for (std::size_t i = 0; i < expected.size(); ++i)
    expected[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  AudioSink sink = AudioSink::to_file(std::move(*file), std::size_t{1} << 20);
  const std::span<const std::uint8_t> all(expected);
  ASSERT_TRUE(audio_sink_write_all(sink, all.first(100)));
  ASSERT_TRUE(audio_sink_write_all(sink, all.subspan(100, (std::size_t{5} << 19) - 100)));
  for (std::size_t at = std::size_t{5} << 19; at < all.size(); at += 40000)
    ASSERT_TRUE(
        audio_sink_write_all(sink, all.subspan(at, std::min<std::size_t>(40000, all.size() - at))));
  ASSERT_TRUE(sink.take_file());
  EXPECT_TRUE(testing::read_file(path) == expected);
}

TEST(AudioSink, FullDiskFailsWithTheSystemText) {
  AudioSink sink =
      AudioSink::to_file(host::FileHandle(::open("/dev/full", O_WRONLY | O_CLOEXEC)), 4);
  ASSERT_TRUE(audio_sink_write_all(sink, as_bytes("ab")));
  const auto failed = audio_sink_write_all(sink, as_bytes("cdef"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, host::IoErrorKind::StorageFull);
  EXPECT_EQ(failed.error().message, "No space left on device (os error 28)");
}

}  // namespace
}  // namespace tessaphon::audio
