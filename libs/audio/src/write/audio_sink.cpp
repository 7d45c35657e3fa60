#include "tessaphon/audio/audio_sink.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

namespace tessaphon::audio {
namespace {

host::IoError write_zero() {
  return host::IoError{host::IoErrorKind::WriteZero, "failed to write whole buffer", std::nullopt};
}

host::IoError last_os_error() {
  return host::io_error_from_os(errno);
}

// The most bytes one write(2) is given. A larger call lets the page cache take larger folios,
// and on a virtual machine that hands freed memory back to its host those come from memory
// that has to be faulted in again: a gigabyte written in 1 MiB calls took 0.3 to 2.3 s there,
// in 64 KiB calls 0.3 s every time. Smaller calls than that cost more in calls than they save.
constexpr std::size_t kMaxWriteCall = std::size_t{64} << 10;

// One write(2) of at most `kMaxWriteCall` bytes, retried while a signal interrupts it.
std::expected<std::size_t, host::IoError> write_once(int fd, const std::uint8_t* data,
                                                     std::size_t size) {
  size = std::min(size, kMaxWriteCall);
  for (;;) {
    const ssize_t n = ::write(fd, data, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::unexpected(last_os_error());
  }
}

}  // namespace

AudioSink AudioSink::to_file(host::FileHandle file, std::size_t buffer_capacity) {
  AudioSink sink;
  sink.file_ = std::move(file);
  sink.capacity_ = buffer_capacity;
  sink.buffer_.reserve(buffer_capacity);
  return sink;
}

AudioSink AudioSink::to_memory() {
  return AudioSink();
}

AudioSink& AudioSink::operator=(AudioSink&& other) noexcept {
  if (this != &other) {
    if (is_file()) (void)audio_sink_flush(*this);
    file_ = std::move(other.file_);
    buffer_ = std::move(other.buffer_);
    capacity_ = other.capacity_;
    memory_ = std::move(other.memory_);
    position_ = other.position_;
  }
  return *this;
}

AudioSink::~AudioSink() {
  if (is_file()) (void)audio_sink_flush(*this);
}

std::expected<host::FileHandle, host::IoError> AudioSink::take_file() {
  if (auto flushed = audio_sink_flush(*this); !flushed) return std::unexpected(flushed.error());
  return std::move(file_);
}

std::expected<void, host::IoError> audio_sink_flush(AudioSink& sink) {
  if (!sink.is_file()) return {};
  std::size_t done = 0;
  std::expected<void, host::IoError> result;
  while (done < sink.buffer_.size()) {
    auto n = write_once(sink.file_.fd(), sink.buffer_.data() + done, sink.buffer_.size() - done);
    if (!n) {
      result = std::unexpected(n.error());
      break;
    }
    if (*n == 0) {
      result = std::unexpected(write_zero());
      break;
    }
    done += *n;
  }
  // Bytes the file took are gone from the buffer even when a later write failed.
  sink.buffer_.erase(sink.buffer_.begin(),
                     sink.buffer_.begin() + static_cast<std::ptrdiff_t>(done));
  return result;
}

std::expected<std::size_t, host::IoError> audio_sink_write(AudioSink& sink,
                                                           std::span<const std::uint8_t> bytes) {
  if (sink.is_file()) {
    if (sink.buffer_.size() + bytes.size() > sink.capacity_) {
      if (auto flushed = audio_sink_flush(sink); !flushed) return std::unexpected(flushed.error());
    }
    if (bytes.size() >= sink.capacity_)
      return write_once(sink.file_.fd(), bytes.data(), bytes.size());
    sink.buffer_.insert(sink.buffer_.end(), bytes.begin(), bytes.end());
    return bytes.size();
  }

  std::uint64_t end = 0;
  if (__builtin_add_overflow(sink.position_, bytes.size(), &end) || end > sink.memory_.max_size())
    return std::unexpected(host::IoError{host::IoErrorKind::Other, "out of memory", std::nullopt});
  try {
    if (end > sink.memory_.size()) sink.memory_.resize(end);  // a gap is filled with zeros
  } catch (const std::bad_alloc&) {
    return std::unexpected(host::IoError{host::IoErrorKind::Other, "out of memory", std::nullopt});
  }
  if (!bytes.empty()) std::memcpy(sink.memory_.data() + sink.position_, bytes.data(), bytes.size());
  sink.position_ = end;
  return bytes.size();
}

std::expected<void, host::IoError> audio_sink_write_all(AudioSink& sink,
                                                        std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    auto n = audio_sink_write(sink, bytes);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return std::unexpected(write_zero());
    bytes = bytes.subspan(*n);
  }
  return {};
}

std::expected<std::uint64_t, host::IoError> encoder_sink_seek(AudioSink& sink, SeekOrigin origin,
                                                              std::int64_t offset) {
  if (sink.is_file()) {
    if (auto flushed = audio_sink_flush(sink); !flushed) return std::unexpected(flushed.error());
    const int whence = origin == SeekOrigin::Start ? SEEK_SET
                       : origin == SeekOrigin::End ? SEEK_END
                                                   : SEEK_CUR;
    const off_t at = ::lseek(sink.file_.fd(), static_cast<off_t>(offset), whence);
    if (at < 0) return std::unexpected(last_os_error());
    return static_cast<std::uint64_t>(at);
  }

  std::uint64_t base = 0;
  if (origin == SeekOrigin::End) base = sink.memory_.size();
  if (origin == SeekOrigin::Current) base = sink.position_;
  // The target must lie in 0 .. 2^64 - 1.
  const bool bad = offset < 0 ? static_cast<std::uint64_t>(-(offset + 1)) + 1 > base
                              : base > std::numeric_limits<std::uint64_t>::max() -
                                           static_cast<std::uint64_t>(offset);
  if (bad)
    return std::unexpected(host::IoError{host::IoErrorKind::InvalidInput,
                                         "invalid seek to a negative or overflowing position",
                                         std::nullopt});
  sink.position_ = base + static_cast<std::uint64_t>(offset);
  return sink.position_;
}

std::expected<std::uint64_t, host::IoError> audio_sink_position(AudioSink& sink) {
  return encoder_sink_seek(sink, SeekOrigin::Current, 0);
}

}  // namespace tessaphon::audio
