#include "tessaphon/engine/io/session_open.hpp"

#include <utility>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/io/guarded_files.hpp"
#include "tessaphon/engine/io/recorded_takes.hpp"
#include "tessaphon/tssn/session_reader.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

std::expected<std::vector<std::string>, std::string> open_session_file_as(Engine& engine, const fs::path& document,
                                                                          const fs::path& location) {
  auto text = read_session_text(document);
  if (!text) return std::unexpected(to_text(text.error()));
  auto session = tssn::parse_session_text(*text);
  if (!session) return std::unexpected(session.error().display());
  text->clear();

  std::vector<std::string> notes;
  const fs::path folder = location.parent_path();
  for (const auto& source : session->sources) {
    const fs::path file = fs::path(source.path).is_absolute() ? fs::path(source.path) : folder / source.path;
    auto decoded = decode_take_audio(file, session->sample_rate, {});
    if (!decoded) {
      notes.push_back(std::move(decoded.error()));
      continue;
    }
    tssn::insert_source_audio(session->source_audio, source.id, tssn::build_source_audio(std::move(decoded->audio)));
  }
  session->file_path = base::to_utf8_lossy(location.native());
  engine.replace_session(std::move(*session));
  engine.session_path = location;
  return notes;
}

}  // namespace tessaphon::engine
