#pragma once
// The JSON value forms of the session's records as command results, inspection reports and track
// presets carry them: one member per field, each field by the rule of its kind (texts, flags,
// integers, doubles with non-finite values as null, floats widened first, absent optionals as
// null, enumerations by variant name or as a one-member object when they carry a value).
#include <cstdint>
#include <span>

#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/time/tempo_map.hpp"
#include "tessaphon/tssn/edit_state.hpp"
#include "tessaphon/tssn/mixer.hpp"
#include "tessaphon/tssn/routing.hpp"
#include "tessaphon/tssn/sequence.hpp"
#include "tessaphon/tssn/zoom.hpp"

namespace tessaphon::tssn {
struct Session;
}

namespace tessaphon::engine {

// "None", "Main", {"Bus": id} or {"Hardware": "port"}.
Json to_json_value(const tssn::OutputTarget& route);
// The variant name, or {"Ambisonics": order}.
Json to_json_value(tssn::ChannelFormat format);
Json to_json_value(tssn::AutomationMode mode);
Json to_json_value(const tssn::SurroundPan& pan);
Json to_json_value(const tssn::Insert& insert);
Json to_json_value(const tssn::SendSlot& send);
// The mixer strip of a track.
Json to_json_value(const tssn::Mixer& mixer);
Json to_json_value(const tssn::OutputPath& path);
Json to_json_value(const tssn::Bus& bus);
Json to_json_value(const midi::Note& note);
Json to_json_value(const time::TempoEvent& event);
Json to_json_value(const tssn::ZoomState& zoom);
Json to_json_value(const tssn::ZoomToggle& toggle);
Json to_json_value(const tssn::EditState& edit);

// One row {"db", "track"} per id that names a track (the first with that id), in the ids' order;
// a non-finite volume is null.
Json track_volume_rows(const tssn::Session& session, std::span<const std::uint64_t> ids);

}  // namespace tessaphon::engine
