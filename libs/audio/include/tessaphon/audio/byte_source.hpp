#pragma once
// The random-access input of every audio reader: bytes the caller holds, or a shared object that
// reads ranges on demand.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tessaphon/audio/audio_error.hpp"

namespace tessaphon::audio {

// A shared random-access input. `read_exact_at` fills the whole buffer or fails.
class RandomAccessInput {
 public:
  virtual ~RandomAccessInput() = default;
  virtual std::uint64_t len() const = 0;
  virtual std::expected<void, ReadFailure> read_exact_at(std::uint64_t offset,
                                                         std::span<std::uint8_t> buffer) const = 0;
};

class ByteSource {
 public:
  // Borrows `bytes`: they must outlive the source and every reader made from it.
  static ByteSource borrowed(std::span<const std::uint8_t> bytes);
  static ByteSource shared(std::shared_ptr<const RandomAccessInput> input);

  std::uint64_t len() const;
  // The borrowed bytes, or nothing for a shared input.
  std::optional<std::span<const std::uint8_t>> memory() const;
  const RandomAccessInput* input() const { return input_.get(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::shared_ptr<const RandomAccessInput> input_;
};

// Exactly `count` bytes at `offset`. The range is checked against the source's length before any
// buffer is made, so a length field of a file never makes a reader allocate more than the file
// holds. Past the end: `Malformed` "read past end of byte source".
std::expected<std::vector<std::uint8_t>, AudioError> read_exact_to_vec(const ByteSource& source,
                                                                       std::uint64_t offset,
                                                                       std::uint64_t count);
// The same bytes without a new buffer: a view of borrowed bytes, or of `scratch` (whose room is
// reused from one read to the next) filled from a shared input.
std::expected<std::span<const std::uint8_t>, AudioError> read_exact_view(const ByteSource& source,
                                                                         std::uint64_t offset, std::uint64_t count,
                                                                         std::vector<std::uint8_t>& scratch);
// The same bytes, or nothing when the range is outside the source or the read fails.
std::optional<std::vector<std::uint8_t>> read_up_to_vec(const ByteSource& source, std::uint64_t offset,
                                                        std::uint64_t count);

// The whole input in memory: a view of the borrowed bytes without a copy, or an owned buffer
// read from a shared input.
struct SourceBytes {
  std::vector<std::uint8_t> owned;
  std::span<const std::uint8_t> view;
};
std::expected<SourceBytes, AudioError> read_source_to_memory(const ByteSource& source);

}  // namespace tessaphon::audio
