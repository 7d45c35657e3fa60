#pragma once
// Track presets: one track's mix setup (mixer with inserts and sends, instrument) with a short
// description of the track, in a JSON file at a path the caller chooses, and applied to tracks
// again. Only the mixer and the instrument are read back; the rest is for the reader's benefit.
#include <string>

#include "tessaphon/engine/cmd/track/track_commands.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

inline constexpr std::string_view kTrackPresetFormat = "tessaphon-track-preset";

// The preset file's text for `track`: an object with the keys color, comments, elastic, format,
// instrument, kind, mixer, name, version and width, two-space indented, no final newline.
std::string track_preset_text(const tssn::Track& track);

// {path, track?}: writes the first target's preset to `path` (used exactly as given). An existing
// file is replaced only with `replace: true`. Answers {"path": path, "track": id}.
TrackOutcome track_save_preset_command(Engine& engine, const Json& params);

// {path, tracks?}: applies the preset's mixer to every target, each keeping its own VCA master,
// input, output, record arm and input monitoring, and its own pan list unless the preset's has
// as many entries; instrument tracks also take the preset's instrument when it has a readable
// one. Answers {"tracks": [ids]}.
TrackOutcome track_load_preset_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
