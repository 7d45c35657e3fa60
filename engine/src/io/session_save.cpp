#include "tessaphon/engine/io/session_save.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/audio/encode_audio_file.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/engine/io/guarded_files.hpp"
#include "tessaphon/engine/io/replace_guard.hpp"
#include "tessaphon/engine/io/session_backups.hpp"
#include "tessaphon/engine/io/take_paths.hpp"
#include "tessaphon/engine/io/temp_file.hpp"
#include "tessaphon/engine/session/text_filters.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kLastAudioNameNumber = 9999;

std::string lossy(const fs::path& path) { return base::to_utf8_lossy(path.native()); }

bool has_extension(const fs::path& path) {
  const std::string name = path.filename().native();
  if (name.empty() || name == "..") return false;
  return name.find('.', 1) != std::string::npos;
}

// One in-memory buffer that the save writes once, and the sources that play it.
struct PendingAudioFile {
  std::string stem;
  std::shared_ptr<const tssn::SourceAudio> audio;
  std::vector<std::size_t> sources;
};

// The remainder of `path` below `folder`, compared component by component.
std::optional<fs::path> remainder_below(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *f) return std::nullopt;
  }
  fs::path rest;
  for (; p != path.end(); ++p) rest /= *p;
  if (rest.empty()) return std::nullopt;
  return rest;
}

// Writes `bytes` into a new file `path`, flushed; the file is removed again when anything fails.
std::expected<void, CommandError> fill_new_file(base::FileHandle file, const fs::path& path, std::string_view bytes) {
  const auto fail = [&](std::string reason) {
    ::unlink(path.c_str());
    return std::unexpected(CommandError::failed(fmt::format("{}: {}", path.native(), reason)));
  };
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(file.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno_text(errno));
    if (n == 0) return fail("failed to write whole buffer");
    done += static_cast<std::size_t>(n);
  }
  while (::fsync(file.fd()) != 0) {
    if (errno != EINTR) return fail(errno_text(errno));
  }
  return {};
}

// True when the file holds exactly `bytes`.
bool holds_same_bytes(const fs::path& path, std::string_view bytes) {
  if (!file_is_regular(path)) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != bytes.size()) return false;
  auto content = load_session_file(path, false);
  return content && *content == bytes;
}

struct PlacedAudioFile {
  std::string name;
  bool written = false;
};

// The first free or identical name among "{stem}.wav", "{stem}_01.wav" ... "{stem}_9999.wav".
std::expected<PlacedAudioFile, CommandError> place_audio_file(const fs::path& folder, const std::string& stem,
                                                           std::string_view bytes) {
  for (std::uint32_t n = 0; n <= kLastAudioNameNumber; ++n) {
    std::string name = n == 0 ? fmt::format("{}.wav", stem) : fmt::format("{}_{:02}.wav", stem, n);
    const fs::path path = folder / name;
    auto made = open_granted_file(path.native(), FileAccess::Write, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (made) {
      if (auto filled = fill_new_file(std::move(*made), path, bytes); !filled) return std::unexpected(filled.error());
      return PlacedAudioFile{std::move(name), true};
    }
    if (!made.error().refusal.empty()) return std::unexpected(CommandError::failed(made.error().refusal));
    if (made.error().error != EEXIST)
      return std::unexpected(CommandError::failed(fmt::format("{}: {}", path.native(), errno_text(made.error().error))));
    if (holds_same_bytes(path, bytes)) return PlacedAudioFile{std::move(name), false};
  }
  return std::unexpected(CommandError::failed(fmt::format("{}: no free file name for {}", folder.native(), stem)));
}

std::expected<std::string, CommandError> document_text(const tssn::Session& session, const fs::path& target) {
  auto text = tssn::write_session_text(session);
  if (!text) return std::unexpected(CommandError::failed(text.error()));
  if (auto fits = check_document_size(target, text->size(), DocumentUse::Saving); !fits) return std::unexpected(fits.error());
  return std::move(*text);
}

fs::path temporary_for(const fs::path& target) {
  fs::path temporary = target;
  temporary.replace_extension("tssn.tmp");
  return temporary;
}

}  // namespace

fs::path with_session_extension(const fs::path& path) {
  if (!path.has_filename()) return path;
  if (has_extension(path) || file_is_regular(path)) return path;
  fs::path extended = path;
  extended += ".";
  extended += kSessionExtension;
  return extended;
}

std::expected<void, CommandError> confirm_overwrite(const Engine& engine, std::string_view command,
                                                    const fs::path& target, const Json& params) {
  if (auto allowed = check_file_write(target); !allowed) return std::unexpected(CommandError::failed(allowed.error()));
  if (!needs_replace(engine, command, target)) return {};
  const Json* replace = param_get(params, "replace");
  if (replace != nullptr && replace->is_boolean() && replace->get<bool>()) return {};
  return std::unexpected(CommandError::bad_parameters(
      std::string(command), fmt::format("{} already exists: pass `replace: true` to replace it", target.native())));
}

std::expected<SavedSession, CommandError> save_session_file(const tssn::Session& session, const fs::path& path) {
  const fs::path target = with_session_extension(path);
  if (auto allowed = check_file_write(target); !allowed) return std::unexpected(CommandError::failed(allowed.error()));
  const fs::path folder = target.parent_path();
  const fs::path audio_folder = folder / kAudioFolderName;

  tssn::Session out = session;
  const std::optional<fs::path> old_folder =
      out.file_path ? std::optional<fs::path>(fs::path(*out.file_path).parent_path()) : std::nullopt;
  const auto as_folder = [](const fs::path& p) { return p.empty() ? fs::path(".") : p; };
  const bool same_place = old_folder && same_file_path(as_folder(*old_folder), as_folder(folder));

  // A path that sources with different buffers share cannot stay: each buffer needs its file.
  std::map<std::string, std::set<const tssn::SourceAudio*>> buffers_by_path;
  for (const tssn::Source& source : out.sources)
    buffers_by_path[source.path].insert(tssn::find_source_audio(out.source_audio, source.id));

  std::vector<PendingAudioFile> pending;
  for (std::size_t index = 0; index < out.sources.size(); ++index) {
    tssn::Source& source = out.sources[index];
    const auto audio = out.source_audio.find(source.id);
    const bool in_memory = audio != out.source_audio.end() && audio->second;
    const bool conflict = buffers_by_path[source.path].size() > 1;
    if (same_place) {
      if (fs::path(source.path).is_relative() && !source.path.empty() && file_is_regular(folder / source.path) &&
          !source.unsaved && !conflict)
        continue;
    } else if (!in_memory && fs::path(source.path).is_relative() && old_folder) {
      source.path = lossy(*old_folder / source.path);
    }
    if (const auto rest = remainder_below(fs::path(source.path), audio_folder);
        rest && base::is_valid_utf8(rest->native()) && !source.unsaved && file_is_regular(source.path)) {
      source.path = std::string(kAudioFolderName) + "/" + rest->native();
      continue;
    }
    if (!in_memory) continue;
    auto entry = std::find_if(pending.begin(), pending.end(),
                              [&](const PendingAudioFile& file) { return file.audio == audio->second; });
    if (entry == pending.end()) {
      pending.push_back({sanitize_file_stem(source.name), audio->second, {}});
      entry = std::prev(pending.end());
    }
    entry->sources.push_back(index);
    source.path = fmt::format("{}/{}_{}.wav", kAudioFolderName, entry->stem, kLastAudioNameNumber);
    source.unsaved = false;
    source.format = tssn::SourceFormat::Wav;
  }

  out.file_path = lossy(target);
  if (const std::string stem = file_stem_of(target); base::is_valid_utf8(stem)) out.name = stem;

  std::uint64_t written = 0;
  if (!pending.empty()) {
    // No final name is longer than its placeholder, so an oversized document is refused before
    // any audio reaches the disk.
    if (auto measured = document_text(out, target); !measured) return std::unexpected(measured.error());
    audio::EncodeOptions settings;
    settings.bit_depth = audio::BitDepth::Float32;
    for (const PendingAudioFile& file : pending) {
      if (auto made = create_folder_guarded(audio_folder); !made) return std::unexpected(made.error());
      const audio::AudioBuffer buffer{file.audio->channels, file.audio->sample_rate};
      const auto bytes = audio::encode_audio_file(buffer, settings);
      if (!bytes) return std::unexpected(CommandError::failed(audio::fmt_audio_error(bytes.error())));
      const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      auto placed = place_audio_file(audio_folder, file.stem, view);
      if (!placed) return std::unexpected(placed.error());
      if (placed->written) ++written;
      for (const std::size_t index : file.sources)
        out.sources[index].path = std::string(kAudioFolderName) + "/" + placed->name;
    }
    if (written > 0) sync_folder(audio_folder);
  }
  auto document = document_text(out, target);
  if (!document) return std::unexpected(document.error());
  if (auto made = create_folder_guarded(folder); !made) return std::unexpected(made.error());
  backup_before_replacing(target, *document);
  if (auto saved = write_file_atomically(temporary_for(target), target, *document); !saved)
    return std::unexpected(saved.error());
  return SavedSession{std::move(out), written, target};
}

std::expected<std::uint64_t, CommandError> save_engine_session(Engine& engine, const fs::path& path) {
  auto saved = save_session_file(engine.session(), path);
  if (!saved) return std::unexpected(saved.error());
  engine.session_mut_live() = std::move(saved->session);
  engine.mark_session_saved(fs::path(lossy(saved->target)));
  return saved->audio_files_written;
}

std::expected<void, CommandError> save_template_file(const tssn::Session& session, const fs::path& target) {
  tssn::Session blank = session;
  for (auto& track : blank.tracks)
    for (auto& playlist : track.playlists) playlist.clips.clear();
  blank.sources.clear();
  blank.videos.clear();
  blank.source_audio.clear();
  auto document = document_text(blank, target);
  if (!document) return std::unexpected(document.error());
  return write_file_atomically(temporary_for(target), target, *document);
}

}  // namespace tessaphon::engine
