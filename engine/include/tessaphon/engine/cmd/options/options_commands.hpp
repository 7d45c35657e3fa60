#pragma once
// The Options menu and the session setup commands: each option is one field of the session's edit
// state, saved with the session; changes are journaled but never undo steps of their own.
#include <string_view>

#include "tessaphon/tssn/edit_state.hpp"

namespace tessaphon::engine {

// Whether `key` belongs to one track or clip: one of the per-object prefixes ("object.",
// "rtp.", "clip_fx." ...) followed somewhere by a segment of decimal digits. Such entries are
// data of their objects rather than settings, so resetting the edit settings keeps them.
bool is_per_object_key(std::string_view key);

// A new session's edit state, keeping the selected tracks, the edit selection and the
// per-object entries of `flags` and `values` of `current`.
tssn::EditState reset_edit_settings(const tssn::EditState& current);

}  // namespace tessaphon::engine
