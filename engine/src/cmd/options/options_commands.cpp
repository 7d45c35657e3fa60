// The options family: the Options menu's toggles, record modes, scrolling, solo mode, keyboard
// focus and roll amounts, and the three session setup rows.
#include "tessaphon/engine/cmd/options/options_commands.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/availability.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/result_values.hpp"
#include "tessaphon/engine/inspect/display_names.hpp"
#include "tessaphon/engine/io/recorded_takes.hpp"
#include "tessaphon/time/frame_rate.hpp"
#include "tessaphon/tssn/document.hpp"

namespace tessaphon::engine {

namespace {

using Result = std::expected<Json, CommandError>;
using Flag = bool tssn::EditState::*;

Json single(std::string_view key, Json value) {
  Json answer = Json::object();
  answer[std::string(key)] = std::move(value);
  return answer;
}

// A boolean `value` sets the option; anything else, null and numbers included, toggles it.
Result toggle_option(Engine& engine, const Json& params, Flag flag) {
  const Json* given = param_get(params, "value");
  const bool next = given != nullptr && given->is_boolean() ? given->get<bool>()
                                                            : !(engine.session().edit.*flag);
  engine.session_mut().edit.*flag = next;
  return single("value", next);
}

template <Flag kFlag>
Result toggle_setting(Engine& engine, const Json& params) {
  return toggle_option(engine, params, kFlag);
}

Result destructive_record(Engine& engine, const Json& params) {
  return set_record_mode(engine, params, "destructive");
}

Result ruvudizidu(Engine& engine, const Json& params) {
  return set_record_mode(engine, params, "ruvudizidu");
}

Result scrolling(Engine& engine, const Json& params) {
  constexpr std::array<std::string_view, 5> kModes = {"none", "after_playback", "page", "continuous",
                                                      "center"};
  const auto mode = param_str(params, "mode");
  if (!mode || std::ranges::find(kModes, *mode) == kModes.end()) {
    return std::unexpected(CommandError::bad_parameters("options.scrolling", "unknown mode"));
  }
  engine.session_mut().edit.scrolling = std::string(*mode);
  return single("mode", *mode);
}

Result solo_mode(Engine& engine, const Json& params) {
  std::string mode(param_str(params, "mode").value_or("sip"));
  if (const Json* exclusive = param_get(params, "xor"); exclusive != nullptr && exclusive->is_boolean() &&
                                                         exclusive->get<bool>()) {
    mode += "+xor";
  }
  engine.session_mut().edit.solo_mode = mode;
  return single("mode", mode);
}

Result keyboard_focus(Engine& engine, const Json& params) {
  constexpr std::array<std::string_view, 4> kFocus = {"commands", "clips", "groups", "none"};
  std::string next;
  if (const auto focus = param_str(params, "focus")) {
    if (std::ranges::find(kFocus, *focus) == kFocus.end()) {
      return std::unexpected(CommandError::bad_parameters("options.keyboard_focus",
                                                          "unknown focus `" + std::string(*focus) + "`"));
    }
    next = std::string(*focus);
  } else {
    next = engine.session().edit.keyboard_focus == "commands" ? "none" : "commands";
  }
  engine.session_mut().edit.keyboard_focus = next;
  return single("focus", next);
}

// An absent length, or one of zero or less, stores 0.
Result roll_amount(Engine& engine, const Json& params, std::string_view command, std::string_view key,
                   std::int64_t tssn::EditState::*field) {
  auto length = parse_position_arg(engine, command, params, "length");
  if (!length) return std::unexpected(std::move(length.error()));
  const std::int64_t amount = length->has_value() ? std::max<std::int64_t>(**length, 0) : 0;
  engine.session_mut().edit.*field = amount;
  return single(key, amount);
}

Result pre_roll(Engine& engine, const Json& params) {
  return roll_amount(engine, params, "options.pre_roll", "pre_roll", &tssn::EditState::pre_roll);
}

Result post_roll(Engine& engine, const Json& params) {
  return roll_amount(engine, params, "options.post_roll", "post_roll", &tssn::EditState::post_roll);
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::expected<std::optional<time::FrameRate>, CommandError> frame_rate_arg(const Json& params) {
  const auto text = param_str(params, "frame_rate");
  if (!text) return std::nullopt;
  for (std::uint8_t index = 0; index < time::kFrameRateCount; ++index) {
    const auto rate = *time::frame_rate_from_index(index);
    if (equal_ignoring_ascii_case(*text, timecode_rate_name(rate))) return rate;
  }
  return std::unexpected(CommandError::bad_parameters("setup.session", "unknown frame rate"));
}

// The value's JSON text with the double quotes at its ends dropped and A to Z in lower case:
// "16" and "24" name those depths, anything beginning with "32" the float depth.
std::expected<std::optional<tssn::BitDepth>, CommandError> bit_depth_arg(const Json& params) {
  const Json* given = param_get(params, "bit_depth");
  if (given == nullptr) return std::nullopt;
  std::string text = given->dump();
  while (!text.empty() && text.front() == '"') text.erase(text.begin());
  while (!text.empty() && text.back() == '"') text.pop_back();
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text == "16") return tssn::BitDepth::Int16;
  if (text == "24") return tssn::BitDepth::Int24;
  if (text.starts_with("32")) return tssn::BitDepth::Float32;
  return std::unexpected(CommandError::bad_parameters("setup.session", "bit_depth must be 16, 24 or 32f"));
}

Result setup_session(Engine& engine, const Json& params) {
  auto rate = frame_rate_arg(params);
  if (!rate) return std::unexpected(std::move(rate.error()));
  auto depth = bit_depth_arg(params);
  if (!depth) return std::unexpected(std::move(depth.error()));
  auto start = parse_position_arg(engine, "setup.session", params, "timecode_start");
  if (!start) return std::unexpected(std::move(start.error()));
  tssn::Session& session = engine.session_mut();
  if (*rate) session.frame_rate = **rate;
  if (*depth) session.bit_depth = **depth;
  if (*start) session.timecode_start = **start;
  if (const auto name = param_str(params, "name")) session.name = std::string(*name);
  Json answer = Json::object();
  add_field(answer, "frame_rate", timecode_rate_name(session.frame_rate));
  add_field(answer, "bit_depth", tssn::to_text(session.bit_depth));
  add_field(answer, "sample_rate", session.sample_rate);
  return answer;
}

Result setup_preferences(Engine& engine, const Json&) {
  return single("edit", Json::parse(tssn::to_json_text(engine.session().edit)));
}

Result setup_reset_edit_state(Engine& engine, const Json&) {
  tssn::EditState& edit = engine.session_mut().edit;
  edit = reset_edit_settings(edit);
  return Json::object();
}

constexpr std::string_view kToggleUsage = "{value?: bool}";
constexpr MenuPath kOptions{"Options"};

constexpr CommandSpec option(std::optional<std::string_view> shortcut, std::string_view id,
                             std::string_view title, MenuPath menu, std::string_view usage,
                             CommandHandler run) {
  return command_row(shortcut, id, title, menu, usage, always_available, CommandFlags::Journaled, run);
}

using S = tssn::EditState;

constexpr CommandSpec kOptionsRows[] = {
    option("Alt+L", "options.loop_record", "Loop Record", kOptions, kToggleUsage, toggle_setting<&S::loop_record>),
    option("Cmd+Shift+P", "options.quickpunch", "Punch Recording", kOptions, kToggleUsage,
           toggle_setting<&S::quickpunch>),
    option("Cmd+K", "options.pre_post_roll", "Pre/Post-Roll", kOptions, kToggleUsage, toggle_setting<&S::pre_post_roll>),
    option("Cmd+Shift+L", "options.loop_playback", "Loop Playback", kOptions, kToggleUsage,
           toggle_setting<&S::loop_playback>),
    option("Shift+/", "options.link_timeline_edit", "Link Timeline and Edit Selection", kOptions, kToggleUsage,
           toggle_setting<&S::link_timeline_edit>),
    option(std::nullopt, "options.link_track_edit", "Link Track and Edit Selection", kOptions, kToggleUsage,
           toggle_setting<&S::link_track_edit>),
    option(std::nullopt, "options.insertion_follows_playback", "Insertion Follows Playback", kOptions,
           kToggleUsage, toggle_setting<&S::insertion_follows_playback>),
    option("Cmd+Alt+Tab", "options.tab_to_transient", "Tab to Transient", kOptions, kToggleUsage,
           toggle_setting<&S::tab_to_transient>),
    option(std::nullopt, "options.mirrored_midi", "Mirrored MIDI Editing", kOptions, kToggleUsage,
           toggle_setting<&S::mirrored_midi>),
    option(std::nullopt, "options.automation_follows_edit", "Automation Follows Edit", kOptions, kToggleUsage,
           toggle_setting<&S::automation_follows_edit>),
    option(std::nullopt, "options.markers_follow_edit", "Markers Follow Edit", kOptions, kToggleUsage,
           toggle_setting<&S::markers_follow_edit>),
    option(std::nullopt, "options.layered_editing", "Layered Editing", kOptions, kToggleUsage,
           toggle_setting<&S::layered_editing>),
    option(std::nullopt, "options.click", "Click", kOptions, kToggleUsage, toggle_setting<&S::click>),
    option(std::nullopt, "options.countoff", "Count Off", {}, kToggleUsage, toggle_setting<&S::countoff>),
    option(std::nullopt, "options.midi_merge", "MIDI Merge", {}, kToggleUsage, toggle_setting<&S::midi_merge>),
    option(std::nullopt, "options.pre_fader_metering", "Pre-Fader Metering", kOptions, kToggleUsage,
           toggle_setting<&S::pre_fader_metering>),
    option(std::nullopt, "options.delay_compensation", "Delay Compensation", kOptions, kToggleUsage,
           toggle_setting<&S::delay_compensation>),
    option(std::nullopt, "options.destructive_record", "Destructive Record", kOptions, kToggleUsage,
           destructive_record),
    option("Cmd+Shift+T", "options.ruvudizidu", "RuvudIzidu", kOptions, kToggleUsage, ruvudizidu),
    option(std::nullopt, "options.scrolling", "Edit Window Scrolling", {"Options", "Edit Window Scrolling"},
           "{mode: none|after_playback|page|continuous|center}", scrolling),
    option(std::nullopt, "options.solo_mode", "Solo Mode", {"Options", "Solo Mode"},
           "{mode: sip|afl|pfl, latch?: bool, xor?: bool}", solo_mode),
    option(std::nullopt, "options.keyboard_focus", "Keyboard Focus", {},
           "{focus?: commands|clips|groups|none} — toggles Commands Keyboard Focus when omitted", keyboard_focus),
    option(std::nullopt, "options.pre_roll", "Pre-Roll Amount", {}, "{length: samples|{seconds}}", pre_roll),
    option(std::nullopt, "options.post_roll", "Post-Roll Amount", {}, "{length}", post_roll),
    command_row("Cmd+2", "setup.session", "Session", {"Setup"},
                "{frame_rate?: '29.97 Drop'…, bit_depth?: 16|24|32f, timecode_start?: position, name?}",
                always_available, CommandFlags::JournaledUndoable, setup_session),
    option(std::nullopt, "setup.preferences", "Preferences...", {"Setup"}, "{}", setup_preferences),
    option(std::nullopt, "setup.reset_edit_state", "Reset Edit Settings", {}, "{}", setup_reset_edit_state),
};

bool all_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool is_per_object_key(std::string_view key) {
  constexpr std::array<std::string_view, 9> kPrefixes = {
      "object.", "rtp.", "elastic.", "playlist.target.", "playlist.recent.",
      "clip_fx.", "clip.bpm.", "clip.len0.", "clip.pitch."};
  for (const auto prefix : kPrefixes) {
    if (!key.starts_with(prefix)) continue;
    std::string_view rest = key.substr(prefix.size());
    while (!rest.empty()) {
      const auto dot = rest.find('.');
      if (all_digits(rest.substr(0, dot))) return true;
      if (dot == std::string_view::npos) break;
      rest.remove_prefix(dot + 1);
    }
  }
  return false;
}

tssn::EditState reset_edit_settings(const tssn::EditState& current) {
  tssn::EditState next = tssn::default_edit_state();
  next.selected_tracks = current.selected_tracks;
  next.selection = current.selection;
  for (const auto& flag : current.flags) {
    if (is_per_object_key(flag)) next.flags.insert(flag);
  }
  for (const auto& [key, value] : current.values) {
    if (is_per_object_key(key)) next.values.insert_or_assign(key, value);
  }
  return next;
}

std::span<const CommandSpec> options_command_list() { return kOptionsRows; }

}  // namespace tessaphon::engine
