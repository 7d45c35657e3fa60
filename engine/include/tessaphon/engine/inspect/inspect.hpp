#pragma once
// Inspection records: the JSON through which scripts, the control server and the windows look at
// a session, a track or a clip without touching the model. Building them changes nothing but the
// engine's cached modified answer.
#include <cstdint>
#include <optional>
#include <span>

#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

class Engine;

// Summary records count automation points and leave plug-in parameters out; full ones list both.
enum class InspectDetail : std::uint8_t { Summary, Full };

// Full only when the command's `detail` parameter is exactly the text "full".
InspectDetail inspect_detail_from_params(const Json& params);

// The entry of one used insert slot; nothing for an empty one. `slot` counts empty slots too.
std::optional<Json> inspect_insert_slot(std::uint64_t slot, InspectDetail detail,
                                        const std::optional<tssn::Insert>& insert);
std::optional<Json> inspect_send_slot(std::uint64_t slot, const std::optional<tssn::SendSlot>& send);
Json collect_insert_entries(std::span<const std::optional<tssn::Insert>> slots, InspectDetail detail);
Json collect_send_entries(std::span<const std::optional<tssn::SendSlot>> slots);

// {param, points}: the points as {at, value} objects in full, their count in summary; nothing for
// a lane without points.
std::optional<Json> automation_lane_summary(const tssn::AutomationLane& lane, InspectDetail detail);

Json inspect_clip(const tssn::Session& session, const tssn::Clip& clip);
// The clip record plus `track` (and `note_list` for MIDI) of the first clip with that id on a
// track's active playlist; clips of other playlists are never found.
std::optional<Json> inspect_clip_by_id(const tssn::Session& session, std::uint64_t clip_id);
Json inspect_track(const tssn::Session& session, const tssn::Track& track, InspectDetail detail);

// The whole open session: file, format, tempo, tracks, buses, markers, groups, sources, edit
// state, transport and undo titles. Never fails.
Json inspect_session(Engine& engine, InspectDetail detail);

// What "session.inspect" and "document.inspect" answer for their parameters: full detail only for
// {"detail": "full"}.
Json inspect_session_json(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
