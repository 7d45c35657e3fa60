#include "tessaphon/engine/io/session_open.hpp"

#include <sys/stat.h>

#include <system_error>
#include <utility>

#include <fmt/core.h>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/engine/io/audio_sources.hpp"
#include "tessaphon/engine/io/guarded_files.hpp"
#include "tessaphon/engine/io/video_relink.hpp"
#include "tessaphon/tssn/session_reader.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

namespace {

std::string shown_path(const fs::path& path) { return base::to_utf8_lossy(path.native()); }

// The path made absolute against the current folder without resolving links; the path itself
// when the current folder cannot be read.
fs::path lexically_absolute(const fs::path& path) {
  if (path.empty() || path.is_absolute()) return path;
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  return error ? path : absolute.lexically_normal();
}

}  // namespace

std::optional<std::string> media_extension_hint(const fs::path& path) {
  const std::string name = path.filename().native();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  std::string ext = name.substr(dot + 1);
  if (!base::is_valid_utf8(ext)) return std::nullopt;
  return ext;
}

std::expected<SharedSourceAudio, std::string> decode_source_audio(std::span<const std::uint8_t> bytes,
                                                                  std::optional<std::string_view> hint,
                                                                  std::uint32_t session_rate) {
  auto decoded = audio::decode_audio_file(bytes, hint, {.track = std::nullopt, .max_samples = audio::kDecodeLimit});
  if (!decoded) return std::unexpected(audio::fmt_audio_error(decoded.error()));
  auto conformed = conform_audio_for_import(std::move(*decoded), session_rate, kConformSampleLimit);
  if (!conformed) {
    if (conformed.error().kind == ConformRefusal::Kind::TooLarge) return std::unexpected(std::string("too large to load"));
    return std::unexpected(conform_refusal_text(conformed.error()));
  }
  return tssn::build_source_audio(std::move(*conformed));
}

std::expected<SharedSourceAudio, std::string> load_source_audio_cached(SourceAudioCache& cache, const fs::path& path,
                                                                       std::uint32_t session_rate) {
  if (auto allowed = check_file_read(path); !allowed) return std::unexpected(std::move(allowed.error()));
  std::error_code error;
  const fs::path canonical = fs::canonical(path, error);
  const std::string key = error ? path.native() : canonical.native();
  auto found = cache.entries.find(key);
  if (found == cache.entries.end()) {
    std::variant<SharedSourceAudio, std::string> entry;
    // Media is read whole, so a file beyond any audio this program makes is refused unread.
    auto bytes = read_import_file(path, kMediaImportByteLimit);
    struct stat st {};
    if (!bytes) {
      entry = ::stat(path.c_str(), &st) == 0 ? to_text(bytes.error()) : shown_path(path);
    } else {
      const auto hint = media_extension_hint(path);
      auto audio = decode_source_audio(
          std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
          hint ? std::optional<std::string_view>(*hint) : std::nullopt, session_rate);
      if (audio)
        entry = std::move(*audio);
      else
        entry = fmt::format("{}: {}", shown_path(path), audio.error());
    }
    found = cache.entries.emplace(key, std::move(entry)).first;
  }
  if (const auto* audio = std::get_if<SharedSourceAudio>(&found->second)) return *audio;
  return std::unexpected(std::get<std::string>(found->second));
}

std::expected<SharedSourceAudio, std::string> load_audio_for_import(const fs::path& path, std::uint32_t session_rate) {
  SourceAudioCache single;
  return load_source_audio_cached(single, path, session_rate);
}

std::expected<fs::path, std::string> resolve_media_path(std::string_view path, std::string_view base) {
  const auto invalid = [] { return std::unexpected(std::string("not opened: the path is not valid")); };
  if (path.empty() || path.find('\0') != std::string_view::npos) return invalid();
  fs::path resolved(path);
  if (resolved.is_relative()) {
    const fs::path base_path = lexically_absolute(fs::path(base));
    resolved = base_path.parent_path() / resolved;
  }
  if (!resolved.is_absolute()) return invalid();
  return resolved;
}

std::expected<std::vector<std::string>, CommandError> open_session_into_engine(Engine& engine, const fs::path& file,
                                                                               const fs::path& base) {
  auto text = read_session_text(file);
  if (!text) return std::unexpected(std::move(text.error()));
  auto session = tssn::parse_session_text(*text);
  if (!session) return std::unexpected(CommandError::failed(session.error().display()));
  text->clear();
  text->shrink_to_fit();

  std::vector<std::string> missing;
  SourceAudioCache cache;
  const std::string base_text = base.native();
  for (const tssn::Source& source : session->sources) {
    auto resolved = resolve_media_path(source.path, base_text);
    if (!resolved) {
      missing.push_back(fmt::format("{}: {}", source.path, resolved.error()));
      continue;
    }
    auto audio = load_source_audio_cached(cache, *resolved, session->sample_rate);
    if (!audio) {
      missing.push_back(std::move(audio.error()));
      continue;
    }
    tssn::insert_source_audio(session->source_audio, source.id, std::move(*audio));
  }
  for (std::string& line : relink_video_sources(*session, base).missing) missing.push_back(std::move(line));

  // Kept absolute, so the session stays where it is whatever the working folder becomes.
  const fs::path stored = lexically_absolute(file);
  session->file_path = shown_path(stored);
  engine.replace_session(std::move(*session));
  if (base::is_valid_utf8(stored.native()))
    engine.session_path = stored;
  else
    engine.session_path.reset();
  for (const std::string& entry : missing) add_notice(engine, "missing media: " + entry);
  return missing;
}

std::expected<std::vector<std::string>, std::string> open_session_file_as(Engine& engine, const fs::path& document,
                                                                          const fs::path& location) {
  auto opened = open_session_into_engine(engine, document, location);
  if (!opened) return std::unexpected(to_text(opened.error()));
  const fs::path stored = lexically_absolute(location);
  engine.session_mut_quiet().file_path = shown_path(stored);
  engine.session_path = stored;
  return std::move(*opened);
}

}  // namespace tessaphon::engine
