#pragma once
// A file already held in memory, readable by position through the media readers' random-access
// input. The bytes are shared, never copied and never written, so any number of threads may read
// one source at once without a lock.
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>

#include "tessaphon/audio/byte_source.hpp"

namespace tessaphon::engine {

class MemoryByteSource final : public audio::RandomAccessInput {
 public:
  explicit MemoryByteSource(std::shared_ptr<const std::vector<std::uint8_t>> bytes);

  std::uint64_t len() const override;
  bool is_empty() const { return len() == 0; }
  // Fills all of `buffer` from `offset`, or fails with an unexpected end ("read past end of byte
  // source") when the range does not lie wholly inside the bytes; the buffer is then untouched.
  std::expected<void, audio::ReadFailure> read_exact_at(std::uint64_t offset,
                                                        std::span<std::uint8_t> buffer) const override;

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

}  // namespace tessaphon::engine
