#pragma once
// Reading another session document to take tracks from it, without opening it.
#include <expected>
#include <string_view>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// The session in the document at `path`, read and parsed as an open reads it and with the same
// default inputs given to its audio tracks. Reading failures come back as the reader gives them;
// a document that does not parse is the plain message "{path}: {reason}".
std::expected<tssn::Session, CommandError> read_session_for_import(std::string_view path);

}  // namespace tessaphon::engine
