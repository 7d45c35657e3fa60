#include "tessaphon/audio/byte_source.hpp"
#include "../plane_memory.hpp"

#include <algorithm>
#include <new>
#include <utility>

namespace tessaphon::audio {

namespace {

constexpr std::string_view kPastEnd = "read past end of byte source";

bool range_fits(std::uint64_t length, std::uint64_t offset, std::uint64_t count) {
  return offset <= length && count <= length - offset;
}

ReadFailure past_end() {
  return ReadFailure{host::IoError{host::IoErrorKind::Other, std::string(kPastEnd), std::nullopt}, true};
}

}  // namespace

ByteSource ByteSource::borrowed(std::span<const std::uint8_t> bytes) {
  ByteSource source;
  source.bytes_ = bytes;
  return source;
}

ByteSource ByteSource::shared(std::shared_ptr<const RandomAccessInput> input) {
  ByteSource source;
  source.input_ = std::move(input);
  return source;
}

std::uint64_t ByteSource::len() const {
  return input_ ? input_->len() : bytes_.size();
}

std::optional<std::span<const std::uint8_t>> ByteSource::memory() const {
  if (input_) return std::nullopt;
  return bytes_;
}

std::expected<std::vector<std::uint8_t>, AudioError> read_exact_to_vec(const ByteSource& source,
                                                                       std::uint64_t offset,
                                                                       std::uint64_t count) {
  if (!range_fits(source.len(), offset, count)) return std::unexpected(audio_error_from_io(past_end()));
  if (const auto bytes = source.memory()) {
    const auto start = bytes->begin() + static_cast<std::ptrdiff_t>(offset);
    return std::vector<std::uint8_t>(start, start + static_cast<std::ptrdiff_t>(count));
  }
  std::vector<std::uint8_t> buffer(count);
  if (auto read = source.input()->read_exact_at(offset, buffer); !read)
    return std::unexpected(audio_error_from_io(read.error()));
  return buffer;
}

std::expected<std::span<const std::uint8_t>, AudioError> read_exact_view(const ByteSource& source,
                                                                         std::uint64_t offset, std::uint64_t count,
                                                                         std::vector<std::uint8_t>& scratch) {
  if (!range_fits(source.len(), offset, count)) return std::unexpected(audio_error_from_io(past_end()));
  if (const auto bytes = source.memory()) return bytes->subspan(offset, count);
  scratch.resize(count);
  if (auto read = source.input()->read_exact_at(offset, scratch); !read)
    return std::unexpected(audio_error_from_io(read.error()));
  return std::span<const std::uint8_t>(scratch);
}

std::optional<std::vector<std::uint8_t>> read_up_to_vec(const ByteSource& source, std::uint64_t offset,
                                                        std::uint64_t count) {
  auto read = read_exact_to_vec(source, offset, count);
  if (!read) return std::nullopt;
  return std::move(*read);
}

std::expected<SourceBytes, AudioError> read_source_to_memory(const ByteSource& source) {
  if (const auto bytes = source.memory()) return SourceBytes{{}, *bytes};
  SourceBytes whole;
  try {
    whole.owned.reserve(source.input()->len());
    prepare_memory(whole.owned.data(), whole.owned.capacity());
    whole.owned.resize(source.input()->len());
  } catch (const std::bad_alloc&) {
    return std::unexpected(AudioError::too_large("the source does not fit in memory"));
  } catch (const std::length_error&) {
    return std::unexpected(AudioError::too_large("the source does not fit in memory"));
  }
  if (auto read = source.input()->read_exact_at(0, whole.owned); !read)
    return std::unexpected(audio_error_from_io(read.error()));
  whole.view = whole.owned;
  return whole;
}

}  // namespace tessaphon::audio
