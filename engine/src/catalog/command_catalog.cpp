#include "tessaphon/engine/catalog/command_catalog.hpp"

#include <vector>

namespace tessaphon::engine {

std::vector<CommandSpec> command_catalog() {
  // Block order: each family's list whole, and the central rows at their places between them.
  using List = std::span<const CommandSpec> (*)();
  constexpr List kBlocks[] = {
      file_command_list,         // session, import, export, bounce, score
      aaf_import_rows,
      edit_command_list,         // undo, clipboard, selection, trim, fades, mode and tool
      edit_more_command_list,    // special cut, copy and paste, playlists, automation folding
      view_zoom_command_list,    // zoom, scroll, rulers, counters, grid and nudge
      track_command_list,
      clip_rows,
      event_command_list,        // tempo, meter, MIDI events, memory locations
      mix_command_list,          // mixer and automation
      options_command_list,      // options and session setup
      transport_command_list,
      tab_rows,                  // tab to transient or clip boundary
      query_command_list,        // inspection and listings
      audio_health_rows,
      offline_processing_rows,
      copy_audio_as_midi_rows,
      midi_command_list,         // MIDI note editing
      view_toggle_command_list,  // Edit window columns, rulers, displays
      track_more_rows,
      clip_more_command_list,
      clip_list_clear_rows,
      clip_list_rename_rows,
      event_more_command_list,
      setup_more_command_list,   // options, setup windows, session data import
      clap_listing_rows,
      vst3_listing_rows,
      surround_command_list,     // surround panning and the main output format
      plugin_state_rows,
      instrument_rows,
      sampler_rows,
      video_rows,
      zoom_toggle_rows,
      strip_silence_preview_rows,
  };
  std::vector<CommandSpec> records;
  for (const List list : kBlocks) {
    const auto block = list();
    records.insert(records.end(), block.begin(), block.end());
  }
  return records;
}

std::span<const CommandSpec> force_command_catalog() {
  // Built once; a caller that arrives during the build waits for it, and later callers read the
  // finished list without locking.
  static const std::vector<CommandSpec> catalog = command_catalog();
  return catalog;
}

const CommandSpec* find_command(std::string_view id) {
  for (const auto& spec : force_command_catalog()) {
    if (spec.id.size() == id.size() && spec.id == id) return &spec;
  }
  return nullptr;
}

std::string menu_item_text(const CommandSpec& spec) {
  std::string text;
  for (const auto part : spec.menu.view()) {
    text += part;
    text += " > ";
  }
  text += spec.title;
  return text;
}

}  // namespace tessaphon::engine
