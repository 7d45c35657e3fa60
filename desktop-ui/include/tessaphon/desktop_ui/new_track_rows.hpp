#pragma once
// The rows of the New Tracks dialog: the eight track kinds as the dialog shows, stores and sends
// them, the row it adds, the rule that keeps a default name in step with the kind, and the row
// object each row becomes in the arguments of `track.new`.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tessaphon::desktop_ui {

inline constexpr std::uint8_t kNewTrackKindCount = 8;

struct NewTrackRow {
  std::string format = "Mono";
  std::string kind = "audio";        // a kind id
  std::string timebase = "samples";  // "samples" or "ticks"
  std::string name = "Audio";
  std::uint64_t row_id = 0;  // the dialog's own counter; never sent
  std::uint32_t count = 1;
  friend bool operator==(const NewTrackRow&, const NewTrackRow&) = default;
};

// The id ("audio" ... "video"), the kind menu's English label ("Audio Track" ...) and the short
// label new tracks are named after ("Audio", "Inst" ...) of kind 0 to 7.
std::string_view new_track_kind_id(std::uint8_t kind);
std::string_view new_track_kind_label(std::uint8_t kind);
std::string_view new_track_kind_short_label(std::uint8_t kind);

// The UI text in the current UI language; English until the UI is translated.
std::string_view tr_ui_text(std::string_view english);

NewTrackRow new_track_row_default();

// Switches a row to kind `new_kind` (0 to 7): a name that is still the short label of the row's
// old kind follows the change; a typed name stays. `kind` becomes the new kind's id.
void set_new_track_row_kind(std::string& kind, std::string& name, std::uint8_t new_kind);

// The row's object in the `track.new` arguments: "count", "kind" and "name" always, "format"
// unless the kind is MIDI, VCA or video, "timebase" unless it is video.
nlohmann::json new_track_row_to_json(const NewTrackRow& row);

}  // namespace tessaphon::desktop_ui
