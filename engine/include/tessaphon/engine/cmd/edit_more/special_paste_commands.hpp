#pragma once
// Paste Special: copied MIDI notes merged into the MIDI clips under the paste position, copied
// markers added beside the existing ones, and copied automation pasted into one chosen lane with
// its values rescaled to that lane's range. None of them changes the clipboard.
#include <expected>
#include <optional>
#include <string>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// "no markers on the clipboard" while the clipboard holds none.
std::optional<std::string> needs_copied_markers(const Engine& engine);
// "no automation has been copied" unless some copied lane holds a point.
std::optional<std::string> needs_copied_automation(const Engine& engine);

// {"merged", "placed"}: copies landing inside a MIDI clip join its notes; the others are placed.
std::expected<Json, CommandError> edit_paste_merge_midi_command(Engine& engine, const Json& args);
// {"added"}: markers already present at the same start, name and ruler lane are skipped.
std::expected<Json, CommandError> edit_paste_merge_markers_command(Engine& engine, const Json& args);
// {"points"}: into `param`, else the lane the track shows, else volume.
std::expected<Json, CommandError> edit_paste_to_current_automation_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine
