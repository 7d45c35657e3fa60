#pragma once
// The JSON value forms of the session's enumerations that carry data, as command results hold
// them: a one-key object naming the variant ({"Custom": 120}). Variants without data are their
// names as strings, the texts of the model's own name functions (`tssn::to_text`,
// `time::note_value_name` ...).
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/time/grid_value.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

// "Medium", {"Custom": 120}, {"Fit": 80}.
Json track_height_to_json(const tssn::TrackHeight& height);
// {"Note": {"dotted": ..., "triplet": ..., "value": "Eighth"}}, {"Seconds": 0.5},
// {"Timecode": "Frame"}, {"Samples": 64} ...
Json grid_value_to_json(const time::GridValue& value);

}  // namespace tessaphon::engine
