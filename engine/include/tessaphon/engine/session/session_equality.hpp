#pragma once
// Whether the open session differs from the one last opened or saved: the modified mark, the
// question before discarding changes and the autosave all rest on this one comparison.
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// True when the two sessions hold the same document: every record compared field by field, lists
// in order, floats by IEEE equality (so a NaN never equals anything), the file paths by their
// components and the in-memory audio by identity of the shared records. The Edit window's view
// and selection (time and timeline selection, selected tracks and clips, playhead, zoom) do not
// count. Allocates nothing and stops at the first difference; the order of the arguments does not
// matter.
//
// A copy of a `Session` is deep except for the in-memory audio records, which the copy shares;
// so a session equals an unchanged copy of itself.
bool session_equals(const tssn::Session& saved, const tssn::Session& current);

}  // namespace tessaphon::engine
