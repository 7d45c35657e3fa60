#include "tessaphon/engine/io/open_session_bytes.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/io/guarded_files.hpp"
#include "tessaphon/engine/io/session_open.hpp"
#include "tessaphon/engine/session/text_filters.hpp"
#include "tessaphon/tssn/bundle.hpp"
#include "tessaphon/tssn/session_reader.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;

std::string shown(const fs::path& path) { return base::to_utf8_lossy(path.native()); }

std::string session_name_of(const fs::path& path) {
  const fs::path last = path.filename();
  if (last.empty() || last == "." || last == "..") return "Untitled";
  const std::string stem = last.stem().native();
  if (stem.empty() || !base::is_valid_utf8(stem)) return "Untitled";
  return stem;
}

}  // namespace

bool is_session_bundle(std::span<const std::uint8_t> bytes) {
  return bytes.size() > 3 && bytes[0] == 0x50 && bytes[1] == 0x4B && bytes[2] == 0x03 && bytes[3] == 0x04;
}

std::expected<std::vector<std::string>, std::string> open_session_bytes(Engine& engine, const fs::path& path,
                                                                        std::span<const std::uint8_t> bytes) {
  std::string text;
  std::unordered_map<std::string, std::vector<std::uint8_t>> media;
  if (is_session_bundle(bytes)) {
    auto bundle = tssn::read_session_bundle(bytes);
    if (!bundle) return std::unexpected("bundle: " + bundle.error());
    text = std::move(bundle->session_text);
    media = std::move(bundle->media);
  } else {
    if (auto fits = check_document_size(path, bytes.size(), DocumentUse::Opening); !fits) {
      return std::unexpected(to_text(fits.error()));
    }
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!base::is_valid_utf8(view)) return std::unexpected(shown(path) + ": not a Tessaphon session");
    text.assign(view);
  }
  auto session = tssn::parse_session_text(text);
  if (!session) return std::unexpected(shown(path) + ": " + session.error().display());
  text.clear();

  std::vector<std::string> missing;
  std::map<std::string, std::shared_ptr<const tssn::SourceAudio>> found;  // by stored path
  for (const tssn::Source& source : session->sources) {
    if (const auto cached = found.find(source.path); cached != found.end()) {
      if (cached->second) tssn::insert_source_audio(session->source_audio, source.id, cached->second);
      continue;
    }
    std::shared_ptr<const tssn::SourceAudio> audio;
    if (auto entry = media.find(source.path); entry != media.end()) {
      const std::vector<std::uint8_t> entry_bytes = std::move(entry->second);
      media.erase(entry);
      const auto hint = media_extension_hint(fs::path(source.path));
      auto loaded = decode_source_audio(entry_bytes, hint ? std::optional<std::string_view>(*hint) : std::nullopt,
                                        session->sample_rate);
      if (loaded) {
        audio = std::move(*loaded);
        tssn::insert_source_audio(session->source_audio, source.id, audio);
      } else {
        missing.push_back(source.path + ": " + loaded.error());
      }
    } else {
      missing.push_back(source.path);
    }
    found.emplace(source.path, std::move(audio));
  }
  for (const tssn::VideoSource& video : session->videos) missing.push_back(video.path);

  // The stored path stays beside the opened file, whatever the working folder is later.
  const std::string name = session_name_of(path);
  std::error_code error;
  fs::path folder = fs::absolute(path, error).parent_path();
  if (error) folder = path.parent_path();
  const fs::path stored = folder / (sanitize_file_stem(name) + ".tssnz");
  session->name = name;
  session->file_path = shown(stored);
  engine.replace_session(std::move(*session));
  engine.session_path = stored;
  for (const std::string& entry : missing) add_notice(engine, "missing media: " + entry);
  return missing;
}

}  // namespace tessaphon::engine
