#pragma once
// The catalogue of named commands: one fixed list, built once on first use and read without
// locks afterwards, that gives each command's identifier, title, menu place, default shortcut,
// usage text, availability check, handler and flags.
#include <array>
#include <cstddef>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// Nothing when the command can run now, else the reason in lower case without a full stop
// ("nothing is selected").
using AvailabilityCheck = std::optional<std::string> (*)(const Engine& engine);
using CommandHandler = std::expected<Json, CommandError> (*)(Engine& engine, const Json& args);

// The menus from the menu bar down to the submenu that holds a command's item: 0 to 4 texts.
struct MenuPath {
  std::array<std::string_view, 4> texts{};
  std::size_t count = 0;

  constexpr MenuPath() = default;
  constexpr MenuPath(std::initializer_list<std::string_view> list) {
    for (const auto text : list) {
      if (count < texts.size()) texts[count++] = text;
    }
  }
  constexpr std::span<const std::string_view> view() const { return {texts.data(), count}; }
  constexpr bool empty() const { return count == 0; }
};

// One command. Every text is a constant that lives as long as the program.
struct CommandSpec {
  std::optional<std::string_view> shortcut;
  std::string_view id;
  std::string_view title;
  MenuPath menu;
  std::string_view params;
  AvailabilityCheck available = nullptr;
  CommandHandler run = nullptr;
  bool journaled = false;
  bool undoable = false;
  bool view_only = false;
};

// Whether a command is journaled, and whether it is also undoable.
enum class CommandFlags { Neither, Journaled, JournaledUndoable };

// A catalogue row, as the families' lists spell them.
constexpr CommandSpec command_row(std::optional<std::string_view> shortcut, std::string_view id,
                                  std::string_view title, MenuPath menu, std::string_view params,
                                  AvailabilityCheck check, CommandFlags flags,
                                  CommandHandler run) {
  CommandSpec spec;
  spec.shortcut = shortcut;
  spec.id = id;
  spec.title = title;
  spec.menu = menu;
  spec.params = params;
  spec.available = check;
  spec.run = run;
  spec.journaled = flags != CommandFlags::Neither;
  spec.undoable = flags == CommandFlags::JournaledUndoable;
  return spec;
}

// Builds the list on the first call (others arriving meanwhile wait), then only hands it out.
std::span<const CommandSpec> force_command_catalog();

// Assembles the list: the families' lists and the central rows, block by block. It neither
// sorts, filters nor merges.
std::vector<CommandSpec> command_catalog();

// The record whose identifier equals `id` byte for byte, scanning in catalogue order.
const CommandSpec* find_command(std::string_view id);

// The menu item text of a record: its menu path and title joined with " > ".
std::string menu_item_text(const CommandSpec& spec);

// The families' own lists, in catalogue order. A family whose commands are not built yet gives
// an empty list.
std::span<const CommandSpec> file_command_list();
std::span<const CommandSpec> edit_command_list();
std::span<const CommandSpec> edit_more_command_list();
std::span<const CommandSpec> view_zoom_command_list();
std::span<const CommandSpec> track_command_list();
std::span<const CommandSpec> event_command_list();
std::span<const CommandSpec> mix_command_list();
std::span<const CommandSpec> options_command_list();
std::span<const CommandSpec> transport_command_list();
std::span<const CommandSpec> query_command_list();
std::span<const CommandSpec> midi_command_list();
std::span<const CommandSpec> view_toggle_command_list();
std::span<const CommandSpec> clip_more_command_list();
std::span<const CommandSpec> event_more_command_list();
std::span<const CommandSpec> setup_more_command_list();
std::span<const CommandSpec> surround_command_list();

// The central rows, one group per place between the families' lists.
std::span<const CommandSpec> aaf_import_rows();
std::span<const CommandSpec> clip_rows();
std::span<const CommandSpec> tab_rows();
std::span<const CommandSpec> audio_health_rows();
std::span<const CommandSpec> offline_processing_rows();
std::span<const CommandSpec> copy_audio_as_midi_rows();
std::span<const CommandSpec> track_more_rows();
std::span<const CommandSpec> clip_list_clear_rows();
std::span<const CommandSpec> clip_list_rename_rows();
std::span<const CommandSpec> clap_listing_rows();
std::span<const CommandSpec> vst3_listing_rows();
std::span<const CommandSpec> plugin_state_rows();
std::span<const CommandSpec> instrument_rows();
std::span<const CommandSpec> sampler_rows();
std::span<const CommandSpec> video_rows();
std::span<const CommandSpec> zoom_toggle_rows();
std::span<const CommandSpec> strip_silence_preview_rows();

}  // namespace tessaphon::engine
