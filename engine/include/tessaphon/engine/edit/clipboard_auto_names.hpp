#pragma once
// Carrying clips' automatic names through copy and paste, and fresh identifiers for new rules.
#include <cstdint>

#include "tessaphon/engine/edit/clipboard.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// A random, non-zero identifier that no rule of the session's `auto_names` uses yet. Every draw
// in the process gives a new, unpredictable value.
std::uint64_t fresh_auto_name_id(const tssn::Session& session);

// After copy or cut filled the clipboard's tracks: the clipboard's rules become copies of the
// session's rules that its clips refer to, by key.
void collect_clipboard_auto_names(Clipboard& clipboard, const tssn::Session& session);

// Before a paste places the clips of `clipboard` (a copy of the engine's): each rule is matched
// to an equal rule of the session (same id, name, suffix and zeros) or added to it under a new
// key, and the clips and the clipboard's map are rekeyed to the session's keys. A clip whose key
// the clipboard does not know loses its automatic name; so does one whose rule cannot be added
// because the session's identifier space is exhausted.
void merge_clipboard_auto_names(Clipboard& clipboard, tssn::Session& session);

}  // namespace tessaphon::engine
