#include "tessaphon/engine/io/session_import.hpp"

#include <filesystem>
#include <string>
#include <utility>

#include <fmt/core.h>

#include "tessaphon/engine/io/guarded_files.hpp"
#include "tessaphon/engine/session/default_inputs.hpp"
#include "tessaphon/tssn/session_reader.hpp"

namespace tessaphon::engine {

std::expected<tssn::Session, CommandError> read_session_for_import(std::string_view path) {
  auto text = read_session_text(std::filesystem::path(std::string(path)));
  if (!text) return std::unexpected(std::move(text.error()));
  auto session = tssn::parse_session_text(*text);
  if (!session)
    return std::unexpected(
        CommandError::message(fmt::format("{}: {}", path, session.error().display())));
  apply_default_inputs(*session);
  return std::move(*session);
}

}  // namespace tessaphon::engine
