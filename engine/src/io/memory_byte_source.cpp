#include "tessaphon/engine/io/memory_byte_source.hpp"

#include <algorithm>
#include <utility>

namespace tessaphon::engine {

MemoryByteSource::MemoryByteSource(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
    : bytes_(bytes ? std::move(bytes) : std::make_shared<const std::vector<std::uint8_t>>()) {}

std::uint64_t MemoryByteSource::len() const { return bytes_->size(); }

std::expected<void, audio::ReadFailure> MemoryByteSource::read_exact_at(std::uint64_t offset,
                                                                        std::span<std::uint8_t> buffer) const {
  const std::uint64_t length = len();
  // Checked without forming offset + size, which could wrap around.
  if (offset > length || buffer.size() > length - offset)
    return std::unexpected(audio::ReadFailure{host::IoError{host::IoErrorKind::Other, "read past end of byte source", {}}, true});
  std::copy_n(bytes_->begin() + static_cast<std::ptrdiff_t>(offset), buffer.size(), buffer.begin());
  return {};
}

}  // namespace tessaphon::engine
