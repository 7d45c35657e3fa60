#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/time/time_error.hpp"
#include "tessaphon/time/time_format.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::tssn {

// The session's grid and time settings applied to positions. With the edit state's
// `grid_clips_markers` on, the edges of clips on shown tracks and the memory locations are the
// grid; otherwise its `grid` value is, Frames and Timecode grids laid out in timecode time
// (position + `timecode_start`).

// The feet+frames counter's frame at position 0: the edit state's value "feet_frames.start" with
// its fraction dropped (saturating); 0 when absent or not finite.
std::int64_t feet_frames_start(const EditState& edit);

// The nearest grid position; `leave_out` names clips that do not attract (the ones being moved).
std::int64_t snap_to_grid(const Session& session, std::int64_t position,
                          std::span<const std::uint64_t> leave_out);
// The grid position at or before `position`.
std::int64_t snap_to_grid_ex(const Session& session, std::int64_t position,
                             std::span<const std::uint64_t> leave_out);

// Grid positions p with from <= p < to, ascending, at most `max_count`: with clips and markers as
// the grid the first of each of `max_count` equal parts of the range, otherwise the first ones.
std::vector<std::int64_t> session_grid_lines(const Session& session, std::int64_t from,
                                             std::int64_t to, std::size_t max_count);

// Grid positions p with from <= p < to, ascending and each once. With clips and markers as the
// grid: 0 when the range holds it and every clip edge (active playlists of all tracks) and memory
// location start and end in the range, with no limit; otherwise the first `max_count` grid lines.
std::vector<std::int64_t> grid_boundaries(const Session& session, std::int64_t from, std::int64_t to,
                                          std::size_t max_count);

// Counter text in `format` with the session's rate, tempo map, frame rate and starts, and back.
std::expected<std::int64_t, time::TimeError> parse_session_time(const Session& session,
                                                                std::string_view text,
                                                                time::TimeFormat format);
std::string format_session_time(const Session& session, std::int64_t position,
                                time::TimeFormat format);

}  // namespace tessaphon::tssn
