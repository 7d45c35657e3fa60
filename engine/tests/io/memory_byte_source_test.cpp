#include "tessaphon/engine/io/memory_byte_source.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

namespace tessaphon::engine {
namespace {

std::shared_ptr<const std::vector<std::uint8_t>> hundred_bytes() {
  std::vector<std::uint8_t> bytes(100);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

TEST(MemoryByteSource, ReadsInsideTheBytesAndRefusesPastTheEndWithoutTouchingTheBuffer) {
  const std::shared_ptr<const audio::RandomAccessInput> source = std::make_shared<MemoryByteSource>(hundred_bytes());
  EXPECT_EQ(source->len(), 100u);
  struct Case {
    std::uint64_t offset;
    std::size_t count;
    bool ok;
  };
  const Case cases[] = {
      {90, 10, true},  {90, 11, false}, {100, 0, true}, {101, 0, false},
      {0, 100, true},  {std::numeric_limits<std::uint64_t>::max(), 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " + " + std::to_string(c.count));
    std::vector<std::uint8_t> buffer(c.count, 0xEE);
    const auto read = source->read_exact_at(c.offset, buffer);
    ASSERT_EQ(read.has_value(), c.ok);
    if (c.ok) {
      for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(buffer[i], c.offset + i);
    } else {
      EXPECT_TRUE(read.error().unexpected_end);
      EXPECT_EQ(read.error().error.message, "read past end of byte source");
      EXPECT_EQ(buffer, std::vector<std::uint8_t>(c.count, 0xEE));
    }
  }
  // A failed read leaves later reads as they were.
  std::vector<std::uint8_t> again(2);
  ASSERT_TRUE(source->read_exact_at(98, again));
  EXPECT_EQ(again, (std::vector<std::uint8_t>{98, 99}));
}

TEST(MemoryByteSource, AnEmptySourceReadsOnlyNothing) {
  const MemoryByteSource empty(std::make_shared<const std::vector<std::uint8_t>>());
  EXPECT_EQ(empty.len(), 0u);
  EXPECT_TRUE(empty.is_empty());
  EXPECT_FALSE(MemoryByteSource(hundred_bytes()).is_empty());
  std::vector<std::uint8_t> none;
  EXPECT_TRUE(empty.read_exact_at(0, none));
  std::vector<std::uint8_t> one(1);
  EXPECT_FALSE(empty.read_exact_at(0, one));
}

TEST(MemoryByteSource, TheBytesLiveAsLongAsAnyHolder) {
  auto bytes = hundred_bytes();
  std::weak_ptr<const std::vector<std::uint8_t>> watch = bytes;
  auto source = std::make_shared<MemoryByteSource>(bytes);
  bytes.reset();
  EXPECT_FALSE(watch.expired());
  source.reset();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace tessaphon::engine
