#include "tessaphon/engine/io/recovery.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include <fmt/core.h>

#include "tessaphon/audio/wav_header.hpp"
#include "tessaphon/base/file_handle.hpp"
#include "tessaphon/engine/io/path_compare.hpp"
#include "tessaphon/engine/io/recorded_takes.hpp"
#include "tessaphon/engine/io/recording_note.hpp"
#include "tessaphon/engine/io/session_open.hpp"
#include "tessaphon/engine/io/take_paths.hpp"
#include "tessaphon/engine/session/text_filters.hpp"
#include "tessaphon/host/io_error.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRecoveryLogTarget = "tessaphon_engine::autosave";
constexpr std::string_view kNotATake = "not a take Tessaphon recorded";

std::string os_text(int error) { return host::os_error_text(error); }

std::optional<fs::path> resolved_path(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::canonical(path, error);
  if (error) return std::nullopt;
  return resolved;
}

bool is_one_of(const fs::path& path, std::span<const fs::path> paths) {
  return std::any_of(paths.begin(), paths.end(), [&](const fs::path& p) { return paths_equal(path, p); });
}

audio::WavHeaderArgs take_header_args(std::uint64_t channels, std::uint32_t rate) {
  audio::WavHeaderArgs args;
  args.channels = std::min<std::uint64_t>(channels, 65535);
  args.sample_rate = rate;
  args.bits_per_sample = 32;
  args.is_float = true;
  return args;
}

std::uint64_t little_endian(const std::uint8_t* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

std::optional<std::string> read_text_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// The folders a take may be recovered from, resolved: "Audio Files" beside the session file, and
// "Audio Files" in the session-named folder beside the store.
std::vector<fs::path> record_folders(const AutosaveEntry& entry, const std::optional<fs::path>& origin) {
  std::vector<fs::path> folders;
  if (origin && origin->has_parent_path()) {
    if (auto folder = resolved_path(origin->parent_path() / "Audio Files")) folders.push_back(std::move(*folder));
  }
  if (entry.folder.has_parent_path()) {
    const fs::path beside = entry.folder.parent_path() / sanitize_file_stem(entry.name) / "Audio Files";
    if (auto folder = resolved_path(beside)) folders.push_back(std::move(*folder));
  }
  return folders;
}

// `path` below `folder`, its components joined by "/"; nothing when it lies elsewhere.
std::optional<std::string> path_below(const fs::path& path, const fs::path& folder) {
  const fs::path p = path.lexically_normal();
  const fs::path f = folder.lexically_normal();
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    if (fi->empty()) continue;  // a trailing separator
    if (pi == p.end() || *pi != *fi) return std::nullopt;
  }
  std::string below;
  for (; pi != p.end(); ++pi) {
    if (pi->empty()) continue;
    if (!below.empty()) below += '/';
    below += pi->native();
  }
  if (below.empty()) return std::nullopt;
  return below;
}

}  // namespace

std::expected<TakeCheck, std::string> repair_take_header(const fs::path& path, std::uint64_t channels,
                                                         std::uint32_t rate, std::span<const fs::path> folders) {
  // Opened without following a link and not waiting on a pipe; the handle itself is judged.
  base::FileHandle file(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file) {
    if (errno == ELOOP || errno == EISDIR) return std::unexpected(std::string("not a regular file"));
    return std::unexpected(os_text(errno));
  }
  struct stat st {};
  if (::fstat(file.fd(), &st) != 0) return std::unexpected(os_text(errno));
  if (!S_ISREG(st.st_mode)) return std::unexpected(std::string("not a regular file"));

  const auto parent = path.has_parent_path() ? resolved_path(path.parent_path()) : std::nullopt;
  if (!parent || !is_one_of(*parent, folders)) return std::unexpected(std::string("not in a folder Tessaphon records into"));
  if (channels == 0 || rate == 0) return std::unexpected(std::string("a WAV needs channels and a sample rate"));

  const audio::WavHeaderArgs args = take_header_args(channels, rate);
  const auto expected = audio::build_wav_header(args, 0);
  if (!expected) return std::unexpected(audio::fmt_audio_error(expected.error()));
  std::vector<std::uint8_t> header(expected->size());
  for (std::size_t got = 0; got < header.size();) {
    const ssize_t n = ::pread(file.fd(), header.data() + got, header.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::unexpected(std::string(kNotATake));
    got += static_cast<std::size_t>(n);
  }

  std::uint64_t data_size = 0;
  if (std::memcmp(header.data(), "RIFF", 4) == 0) {
    data_size = little_endian(header.data() + header.size() - 4, 4);
  } else if (std::memcmp(header.data(), "RF64", 4) == 0 && header.size() >= 36) {
    data_size = little_endian(header.data() + 28, 8);
  } else {
    return std::unexpected(std::string(kNotATake));
  }
  // A take holds whole frames of 4-byte samples; a count past any file is no take either.
  if (channels > UINT64_MAX / 4) return std::unexpected(std::string(kNotATake));
  const std::uint64_t block = channels * 4;
  if (data_size % block != 0) return std::unexpected(std::string(kNotATake));
  const auto recorded = audio::build_wav_header(args, data_size / block);
  if (!recorded || *recorded != header) return std::unexpected(std::string(kNotATake));

  if (::fstat(file.fd(), &st) != 0) return std::unexpected(os_text(errno));
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const std::uint64_t audio_bytes = size > header.size() ? size - header.size() : 0;
  // The remainder of a frame cut short stays in the file and is not counted.
  const auto repaired = audio::build_wav_header(args, audio_bytes / block);
  if (!repaired) return std::unexpected(audio::fmt_audio_error(repaired.error()));
  for (std::size_t done = 0; done < repaired->size();) {
    const ssize_t n = ::pwrite(file.fd(), repaired->data() + done, repaired->size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(os_text(errno));
    if (n == 0) return std::unexpected(std::string("failed to write whole buffer"));
    done += static_cast<std::size_t>(n);
  }
  while (::fsync(file.fd()) != 0) {
    if (errno != EINTR) return std::unexpected(os_text(errno));
  }
  return audio_bytes < block ? TakeCheck::Empty : TakeCheck::Recovered;
}

std::expected<std::vector<std::string>, std::string> recover_recordings(Engine& engine, const AutosaveEntry& entry) {
  // An origin is stored absolute; an older relative one is read against the current folder once,
  // so the session does not move with a later change of folder.
  std::optional<fs::path> origin;
  if (entry.origin) {
    std::error_code error;
    origin = fs::absolute(*entry.origin, error);
    if (error) origin = fs::path(*entry.origin);
  }
  const fs::path document = entry.folder / kStoreSessionFile;

  Engine scratch = engine_new(tssn::new_session());
  auto opened = open_session_file_as(scratch, document, origin.value_or(document));
  if (!opened) return std::unexpected(std::move(opened.error()));
  std::vector<std::string> notes = std::move(*opened);
  tssn::Session recovered = scratch.session();

  std::optional<Recording> recording;
  if (const auto text = read_text_file(entry.folder / kStoreRecordingFile)) {
    if (auto parsed = parse_recording_json(*text)) recording = std::move(*parsed);
  }

  std::vector<RecordedTake> takes;
  if (recording) {
    const std::vector<fs::path> session_files = canonical_source_paths(recovered.sources, recovered);
    const std::vector<fs::path> folders = record_folders(entry, origin);
    for (const auto& take : recording->takes) {
      const fs::path first(take.path);
      // The take's own file, then its continuation files "-2", "-3" ... while they exist.
      for (std::uint64_t attempt = 0;; ++attempt) {
        const fs::path candidate = attempt == 0 ? first : take_part_path(first, attempt + 1);
        struct stat st {};
        if (attempt > 0 && ::stat(candidate.c_str(), &st) != 0) break;
        if (const auto resolved = resolved_path(candidate); resolved && is_one_of(*resolved, session_files)) continue;
        const auto checked = repair_take_header(candidate, take.channels, recording->rate, folders);
        if (!checked) {
          log::warn(kRecoveryLogTarget, "recovery skipped the take {}: {}", candidate.native(), checked.error());
          notes.push_back(fmt::format("{}: {}", candidate.native(), checked.error()));
          break;
        }
        if (*checked == TakeCheck::Recovered) takes.push_back({take.track, candidate});
      }
    }
  }

  if (origin && origin->has_parent_path()) {
    const fs::path folder = origin->parent_path();
    for (auto& source : recovered.sources) {
      if (source.unsaved) continue;
      if (auto below = path_below(source.path, folder)) source.path = std::move(*below);
    }
  }

  engine.replace_session(tssn::new_session());
  recovered.file_path = origin ? std::optional<std::string>(origin->native()) : std::nullopt;
  engine.session_mut() = std::move(recovered);
  engine.session_path = origin;

  if (recording && !takes.empty()) {
    RecordingSpan span;
    span.start = recording->start;
    span.loop = recording->pass.has_value();
    span.loop_length = std::max<std::int64_t>(recording->pass.value_or(1), 1);
    span.punch = recording->punch.has_value();
    span.punch_range = recording->punch.value_or(tssn::Range{});
    commit_recorded_takes(engine, span, takes);
  }
  return notes;
}

}  // namespace tessaphon::engine
