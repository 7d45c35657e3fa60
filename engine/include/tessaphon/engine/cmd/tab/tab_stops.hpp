#pragma once
// Tab to clip boundaries and transients: the next (or previous) tab stop on the selected tracks.
// Clip starts, ends and sync points are tab stops; with the edit state's tab-to-transient option
// on, so are MIDI note edges and the transients detected in audio clips. Detection is costly, so
// its results are kept in a small process-wide memo.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

class Engine;

// Transient positions (absolute samples) of one track's audio over [start, end).
using TransientDetector = std::function<std::vector<std::int64_t>(
    const tssn::Session& session, std::uint64_t track, std::int64_t start, std::int64_t end,
    float sensitivity)>;

inline constexpr std::size_t kTransientMemoLimit = 64;

// The nearest tab stop strictly before `from` (`back`) or strictly after it; none when there is
// none. The first form detects transients with `transient_positions`.
std::optional<std::int64_t> find_tab_stop(const tssn::Session& session, bool back, std::int64_t from);
std::optional<std::int64_t> find_tab_stop(const tssn::Session& session, bool back, std::int64_t from,
                                          const TransientDetector& detect);

// Empties the memo of transient analyses.
void clear_transient_memo();

// {back?: bool, extend?: bool}: moves the insertion point to the tab stop (with the playhead and a
// locate request), or stretches the selection to it. Answers {"selection": {"start", "end"}} and
// never refuses.
std::expected<Json, CommandError> edit_tab_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
