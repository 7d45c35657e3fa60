#include "tessaphon/audio/file_input.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tessaphon::audio {

namespace {

class FileInput final : public RandomAccessInput {
 public:
  FileInput(base::FileHandle file, std::uint64_t length) : file_(std::move(file)), length_(length) {}

  std::uint64_t len() const override { return length_; }

  std::expected<void, ReadFailure> read_exact_at(std::uint64_t offset, std::span<std::uint8_t> buffer) const override {
    std::size_t done = 0;
    while (done < buffer.size()) {
      const auto got = ::pread(file_.fd(), buffer.data() + done, buffer.size() - done,
                               static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return std::unexpected(ReadFailure{host::io_error_from_os(errno), false});
      // The file shrank since it was opened.
      if (got == 0)
        return std::unexpected(ReadFailure{
            host::IoError{host::IoErrorKind::Other, "failed to fill whole buffer", std::nullopt}, true});
      done += static_cast<std::size_t>(got);
    }
    return {};
  }

 private:
  base::FileHandle file_;
  std::uint64_t length_ = 0;
};

}  // namespace

std::expected<ByteSource, AudioError> file_byte_source(base::FileHandle file) {
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0) return std::unexpected(AudioError::io(host::io_error_from_os(errno)));
  if (!S_ISREG(info.st_mode))
    return std::unexpected(AudioError::io(host::IoError{host::IoErrorKind::Other, "not a regular file", std::nullopt}));
  const auto length = static_cast<std::uint64_t>(info.st_size);
  return ByteSource::shared(std::make_shared<FileInput>(std::move(file), length));
}

}  // namespace tessaphon::audio
