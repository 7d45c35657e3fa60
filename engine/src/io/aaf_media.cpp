#include "tessaphon/engine/io/aaf_media.hpp"

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/base/file_handle.hpp"
#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/engine/io/replace_guard.hpp"
#include "tessaphon/host/io_error.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeaderBytes = 8192;

// "." removed and ".." resolved by the text alone, then links resolved through the longest
// leading part that exists.
fs::path normalize_path(const fs::path& path) {
  std::error_code error;
  const fs::path lexical = path.lexically_normal();
  fs::path resolved = fs::weakly_canonical(lexical, error);
  return error ? lexical : resolved;
}

// The path as the grant resolved it when admitting it for reading, or normalised when no grant
// is in force; or the grant's refusal.
std::expected<fs::path, std::string> admitted_form(const fs::path& path) {
  auto admitted = admitted_path(path.native(), FileAccess::Read);
  if (!admitted) return std::unexpected(std::move(admitted.error()));
  return admitted->value_or(normalize_path(path));
}

bool same_components(const fs::path& a, const fs::path& b) {
  return a.native() == b.native() || a.lexically_normal() == b.lexically_normal();
}

}  // namespace

AafMediaAnswer AafMediaRelinker::relink_aaf_media(std::string_view locator) const {
  const fs::path given = fs::path(std::string(locator)).lexically_normal();
  // The grant is asked before the file system is consulted, and its own resolution is the one
  // used afterwards: nothing about a path is looked at, nor a link followed, unless it is granted.
  const auto admitted = admitted_form(given);
  if (!media_folder_ && !admitted) return AafMediaRefused{admitted.error()};
  // With a media folder only the locator's file name matters, so a locator outside the grant is
  // taken by its text alone: following its links would tell where they lead.
  const fs::path normalized = admitted ? *admitted : given;
  fs::path check = normalized;
  std::optional<std::string> note;
  if (media_folder_) {
    const fs::path name = normalized.filename();
    if (name.empty() || name == "." || name == "..") {
      return AafMediaRefused{"Locator has no file name: " + path_display_text(normalized)};
    }
    const auto candidate = admitted_form((*media_folder_ / name).lexically_normal());
    if (!candidate) return AafMediaRefused{candidate.error()};
    if (!same_components(candidate->parent_path(), *media_folder_)) {
      return AafMediaRefused{"Relink escapes media directory: " + path_display_text(*candidate)};
    }
    if (!same_components(*candidate, normalized)) note = path_display_text(normalized);
    check = *candidate;
  }

  struct stat info {};
  if (::stat(check.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return AafMediaMissing{path_display_text(check)};
  // Opened by the path the grant admitted, not followed anew; not blocking and looked at again,
  // since anything may stand there by now.
  auto opened = open_granted_file(check.native(), FileAccess::Read, O_RDONLY | O_NONBLOCK);
  if (!opened && !opened.error().refusal.empty()) return AafMediaRefused{std::move(opened.error().refusal)};
  if (!opened) return AafMediaRefused{path_display_text(check) + ": " + host::os_error_text(opened.error().error)};
  const base::FileHandle& file = *opened;
  if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) return AafMediaMissing{path_display_text(check)};
  std::vector<std::uint8_t> header(kHeaderBytes);
  ssize_t got = 0;
  do {
    got = ::read(file.fd(), header.data(), header.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) return AafMediaRefused{path_display_text(check) + ": " + host::os_error_text(errno)};
  header.resize(static_cast<std::size_t>(got));
  auto described = audio::audio_file_info(header, "wav");
  if (!described) return AafMediaRefused{path_display_text(check) + ": " + audio::fmt_audio_error(described.error())};
  return AafMediaFound{path_display_text(check), std::move(note), described->frames, described->sample_rate,
                       described->channels};
}

}  // namespace tessaphon::engine
