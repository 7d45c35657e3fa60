#include "tessaphon/desktop_ui/new_track_rows.hpp"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "tessaphon/tssn/track.hpp"

namespace tessaphon::desktop_ui {

namespace {

using tssn::TrackKind;

// Short labels are names, never translated; "Inst" is deliberately short.
constexpr std::string_view kShortLabels[kNewTrackKindCount] = {"Audio", "Aux", "Master", "MIDI",
                                                               "Inst",  "VCA", "Folder", "Video"};

TrackKind kind_of(std::uint8_t kind) {
  return static_cast<TrackKind>(std::min<std::uint8_t>(kind, kNewTrackKindCount - 1));
}

}  // namespace

std::string_view new_track_kind_id(std::uint8_t kind) { return tssn::track_kind_short_name(kind_of(kind)); }
std::string_view new_track_kind_label(std::uint8_t kind) { return tssn::track_kind_label(kind_of(kind)); }
std::string_view new_track_kind_short_label(std::uint8_t kind) {
  return kShortLabels[static_cast<std::size_t>(kind_of(kind))];
}

std::string_view tr_ui_text(std::string_view english) { return english; }

NewTrackRow new_track_row_default() { return NewTrackRow{}; }

void set_new_track_row_kind(std::string& kind, std::string& name, std::uint8_t new_kind) {
  // The kind text is matched loosely, the name exactly: only an untouched default name follows.
  if (const std::optional<TrackKind> old = tssn::parse_track_kind(kind);
      old && name == kShortLabels[static_cast<std::size_t>(*old)])
    name = new_track_kind_short_label(new_kind);
  kind = new_track_kind_id(new_kind);
}

nlohmann::json new_track_row_to_json(const NewTrackRow& row) {
  nlohmann::json out = nlohmann::json::object();
  out["count"] = row.count;
  out["kind"] = row.kind;
  out["name"] = row.name;
  const std::optional<TrackKind> kind = tssn::parse_track_kind(row.kind);
  const bool has_format = !kind || (*kind != TrackKind::Midi && *kind != TrackKind::Vca && *kind != TrackKind::Video);
  if (has_format) out["format"] = row.format;
  if (kind != TrackKind::Video) out["timebase"] = row.timebase;
  return out;
}

}  // namespace tessaphon::desktop_ui
