#pragma once
// The plain-text session report: header, audio files, every track with the clips of its active
// playlist, and the memory locations. Other programs read such reports by their letter-spaced
// headings and tab-separated columns, so the bytes are fixed.
#include <string>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// The whole report, every line ended by a line feed. Names and paths are copied unescaped.
std::string export_session_text(const tssn::Session& session);

}  // namespace tessaphon::engine
