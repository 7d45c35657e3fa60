#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/catalog/menu_catalog.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kMenuPathSeparator = " > ";

// Rows bound to a command that their texts do not name; several rows share one command, whose
// arguments the caller derives from the row. Searched before anything else.
constexpr MenuPair kMenuCommands[] = {
    {"File > Open > Session...", "session.open"},
    {"Edit > Can't Undo", "edit.undo"},
    {"Edit > Can't Redo", "edit.redo"},
    {"Edit > Selection > Play Edit", "transport.play_selection"},
    {"Edit > Selection > Change Timeline to Match Edit", "edit.selection_to_timeline"},
    {"Edit > Selection > Change Edit to Match Timeline", "edit.timeline_to_selection"},
    {"Edit > Copy Selection to... > New Playlist", "edit.copy_to_new_playlist"},
    {"Edit > Paste Special > Repeat to Fill Selection", "edit.paste_repeat_to_fill"},
    {"Edit > Trim > Start to Fill Selection", "edit.trim_to_fill_selection"},
    {"Edit > Trim > End to Fill Selection", "edit.trim_to_fill_selection"},
    {"Edit > Trim > To File Start", "edit.trim_to_file_boundaries"},
    {"Edit > Trim > To File End", "edit.trim_to_file_boundaries"},
    {"Edit > Automation > Glide to Current", "automation.write_range"},
    {"Edit > Automation > Trim to Current", "automation.write_to_current"},
    {"Track > Bypass Inserts > All", "track.bypass_inserts"},
    {"Track > Mute Sends > All", "track.mute_sends"},
    {"Clip > Rating > none", "clip.rating"},
    {"Clip > Rating > 1", "clip.rating"},
    {"Clip > Rating > 2", "clip.rating"},
    {"Clip > Rating > 3", "clip.rating"},
    {"Clip > Rating > 4", "clip.rating"},
    {"Clip > Rating > 5", "clip.rating"},
    {"Clip > Clip Gain > Bypass", "clip.gain_bypass"},
    {"Clip > Clip Gain > Render", "clip.gain_render"},
    {"Event > Time Operations > Change Meter...", "event.meter"},
    {"Event > Tempo Operations > Constant...", "event.tempo_constant"},
    {"Event > Tempo Operations > Scale...", "event.tempo_scale"},
    {"Options > Solo Mode > SIP (Solo In Place)", "options.solo_mode"},
    {"Options > Solo Mode > AFL (After Fader Listen)", "options.solo_mode"},
    {"Options > Solo Mode > PFL (Pre Fader Listen)", "options.solo_mode"},
    {"Options > Solo Mode > X-OR (Cancels Previous Solo)", "options.solo_mode"},
    {"Options > Solo Mode > Latch", "options.solo_mode"},
    {"Options > Solo Mode > Momentary", "options.solo_mode"},
    {"Options > Edit Window Scrolling > No Scrolling", "options.scrolling"},
    {"Options > Edit Window Scrolling > After Playback", "options.scrolling"},
    {"Options > Edit Window Scrolling > Page", "options.scrolling"},
    {"Options > Edit Window Scrolling > Continuous", "options.scrolling"},
    {"Options > Edit Window Scrolling > Center Playhead", "options.scrolling"},
    {"View > Main Counter > Bars|Beats", "view.main_counter"},
    {"View > Main Counter > Min:Secs", "view.main_counter"},
    {"View > Main Counter > Timecode", "view.main_counter"},
    {"View > Main Counter > Feet+Frames", "view.main_counter"},
    {"View > Main Counter > Samples", "view.main_counter"},
    {"View > Rulers > Bars|Beats", "view.ruler"},
    {"View > Rulers > Min:Secs", "view.ruler"},
    {"View > Rulers > Timecode", "view.ruler"},
    {"View > Rulers > Feet+Frames", "view.ruler"},
    {"View > Rulers > Samples", "view.ruler"},
    {"View > Rulers > Meter", "view.ruler"},
    {"View > Rulers > Markers", "view.ruler"},
    {"View > Rulers > Chord Symbols", "view.ruler"},
    {"Track > Change Track Width > Mono", "track.change_width"},
    {"Track > Change Track Width > Stereo", "track.change_width"},
    {"Track > Change Track Width > LCR", "track.change_width"},
    {"Track > Change Track Width > Quad", "track.change_width"},
    {"Track > Change Track Width > LCRS", "track.change_width"},
    {"Track > Change Track Width > 5.0", "track.change_width"},
    {"Track > Change Track Width > 5.1", "track.change_width"},
    {"Track > Change Track Width > 6.0", "track.change_width"},
    {"Track > Change Track Width > 6.1", "track.change_width"},
    {"Track > Change Track Width > 7.0 SDDS", "track.change_width"},
    {"Track > Change Track Width > 7.1 SDDS", "track.change_width"},
    {"Track > Change Track Width > 7.0", "track.change_width"},
    {"Track > Change Track Width > 7.1", "track.change_width"},
    {"Track > Change Track Width > 7.0.2", "track.change_width"},
    {"Track > Change Track Width > 7.1.2", "track.change_width"},
    {"Track > Change Track Width > 1st Order Ambisonics", "track.change_width"},
    {"Track > Change Track Width > 2nd Order Ambisonics", "track.change_width"},
    {"Track > Change Track Width > 3rd Order Ambisonics", "track.change_width"},
    {"Track > Change Track Width > 4th Order Ambisonics", "track.change_width"},
    {"Track > Change Track Width > 5th Order Ambisonics", "track.change_width"},
    {"Track > Change Track Width > 6th Order Ambisonics", "track.change_width"},
    {"Track > Change Track Width > 7th Order Ambisonics", "track.change_width"},
    {"Track > Change Track Width > 5.0.2", "track.change_width"},
    {"Track > Change Track Width > 5.1.2", "track.change_width"},
    {"Track > Change Track Width > 5.0.4", "track.change_width"},
    {"Track > Change Track Width > 5.1.4", "track.change_width"},
    {"Track > Change Track Width > 7.0.4", "track.change_width"},
    {"Track > Change Track Width > 7.1.4", "track.change_width"},
    {"Track > Change Track Width > 7.0.6", "track.change_width"},
    {"Track > Change Track Width > 7.1.6", "track.change_width"},
    {"Track > Change Track Width > 9.0.4", "track.change_width"},
    {"Track > Change Track Width > 9.1.4", "track.change_width"},
    {"Track > Change Track Width > 9.0.6", "track.change_width"},
    {"Track > Change Track Width > 9.1.6", "track.change_width"},
};

// Rows whose command's title or menu place differs from the row; searched after the caller's
// pairs, so a caller may serve them otherwise.
constexpr MenuPair kMenuFeatureRows[] = {
    {"Clip > Elastic Properties", "clip.elastic_properties"},
    {"Options > Punch Recording", "options.quickpunch"},
    {"Options > RuvudIzidu", "options.ruvudizidu"},
    {"View > Transport > Tempo Sync", "view.transport_ableton_link"},
    {"Event > Beat Analysis", "event.rove_dedovozod"},
    {"File > Export > MusicXML...", "file.export_rorureru"},
    {"File > Send To... > MusicXML", "file.send_to_rorureru"},
};

// Rows that name a feature that does not exist yet.
constexpr std::string_view kUnavailableRows[] = {
    "Options > Activate Analog Saturation",
    "Clip > ARA Plugins > No ARA plug-ins",
    "Track > ARA Plugins > No ARA plug-ins",
    "View > Mix Window Views > Analog Saturation",
    "View > Transport > Tempo Sync",
};

std::optional<std::string> find_pair(std::string_view row, std::span<const MenuPair> pairs) {
  for (const auto& pair : pairs) {
    if (pair.row == row) return std::string(pair.command);
  }
  return std::nullopt;
}

std::vector<std::string_view> split_row(std::string_view row) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = row.find(kMenuPathSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(row.substr(0, at));
    row.remove_prefix(at + kMenuPathSeparator.size());
  }
  parts.push_back(row);
  return parts;
}

std::optional<std::string> find_in_catalog(std::string_view row) {
  const auto parts = split_row(row);
  const auto title = parts.back();
  const std::span<const std::string_view> path(parts.data(), parts.size() - 1);
  for (const auto& spec : force_command_catalog()) {
    if (spec.title != title) continue;
    const auto menu = spec.menu.view();
    if (std::equal(menu.begin(), menu.end(), path.begin(), path.end())) return std::string(spec.id);
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string_view> menu_reference_rows() {
  std::vector<std::string_view> rows;
  std::string_view rest = menu_reference();
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    rows.push_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return rows;
}

std::optional<std::string> menu_catalog_lookup(std::string_view row, std::span<const MenuPair> pairs) {
  if (auto found = find_pair(row, kMenuCommands)) return found;
  if (auto found = find_pair(row, pairs)) return found;
  if (auto found = find_pair(row, kMenuFeatureRows)) return found;
  return find_in_catalog(row);
}

bool menu_item_unavailable(std::string_view row) {
  for (const auto unavailable : kUnavailableRows) {
    if (unavailable == row) return true;
  }
  return false;
}

}  // namespace tessaphon::engine
