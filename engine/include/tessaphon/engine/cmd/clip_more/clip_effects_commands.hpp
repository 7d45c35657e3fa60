#pragma once
// Clip effects: per-clip parameter values and a bypass mark kept in the edit state beside the
// clips ("clip_fx.<clip>.<name>" values, "clip_fx.bypass.<clip>" flags), set, bypassed, and moved
// through the clipboard.
#include <expected>
#include <string>
#include <string_view>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/edit_state.hpp"

namespace tessaphon::engine {

class Engine;

// "clip_fx.<id>." and "clip_fx.bypass.<id>".
std::string clip_effects_prefix(std::uint64_t clip);
std::string clip_effects_bypass_flag(std::uint64_t clip);

// Removes the clip's stored values and its bypass mark; gives the number of values removed.
std::size_t remove_clip_effects(tssn::EditState& edit, std::uint64_t clip);

std::expected<Json, CommandError> clip_effects_set_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> clip_effects_bypass_command(Engine& engine, const Json& args);
// Renders each target clip's gain into new audio and clears its clip effects.
std::expected<Json, CommandError> clip_effects_render_command(Engine& engine, const Json& args);

// The body of Copy, Cut and Clear Special for clip effects: copy takes the first target clip's
// values into a fresh clipboard, remove drops every target clip's values and bypass mark.
std::expected<Json, CommandError> clip_effects_transfer(Engine& engine, const Json& args, bool copy, bool remove,
                                                        std::string_view command);

}  // namespace tessaphon::engine
