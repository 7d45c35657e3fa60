#pragma once
// The Edit window's ruler list keeps one order however the rulers were switched on. Two rank
// tables exist, differing in where they put the marker rulers and unknown names.
#include <string>
#include <vector>

namespace tessaphon::engine {

// The order of `view.ruler`: bars_beats, min_secs, timecode, feet_frames, samples, tempo, meter,
// markers, key, chords; a name outside the table sorts before them all. Stable.
void sort_rulers(std::vector<std::string>& rulers);

// The order of the ruler toggles: bars_beats, min_secs, timecode, timecode2, feet_frames,
// samples, tempo, meter, key, chords, markers, markers2 ... markers5; a name outside the table
// sorts after them all. Stable.
void sort_toggled_rulers(std::vector<std::string>& rulers);

}  // namespace tessaphon::engine
