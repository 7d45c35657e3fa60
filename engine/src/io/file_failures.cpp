#include "tessaphon/engine/io/file_failures.hpp"

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::engine {

std::string path_text_lossy(const std::filesystem::path& path) { return base::to_utf8_lossy(path.native()); }

CommandError path_permission_denied(std::string_view path) {
  return CommandError::message(std::string(path) + ": permission denied");
}

std::string io_failure_message(const host::IoError& error) {
  if (error.os_error) return host::os_error_text(*error.os_error);
  return error.message.empty() ? std::string(host::to_text(error.kind)) : error.message;
}

CommandError path_io_failure(const std::filesystem::path& path, const host::IoError& error) {
  return CommandError::message(path_text_lossy(path) + ": " + io_failure_message(error));
}

CommandError audio_writer_failure_message(const audio::AudioError& error) {
  return CommandError::message(audio::fmt_audio_error(error));
}

CommandError interchange_failure_message(std::string_view text) {
  return CommandError::message("interchange: " + std::string(text));
}

CommandError json_failure_message(const tssn::ReadError& error) { return CommandError::message(error.display()); }

CommandError bundle_failure_message(BundleFailureKind kind, std::string_view text) {
  if (kind == BundleFailureKind::Reader) return CommandError::message("bundle: " + std::string(text));
  return CommandError::message(std::string(text));
}

CommandError file_read_error(const std::filesystem::path& path, const host::IoError& error) {
  return path_io_failure(path, error);
}

CommandError commit_too_long_error(const tssn::Track& track) {
  return CommandError::bad_parameters(
      "track.commit", "`" + track.name + "` is too long to commit within the offline render limit");
}

}  // namespace tessaphon::engine
