#include "tessaphon/engine/catalog/command_catalog.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/availability.hpp"
#include "tessaphon/engine/catalog/command_listing.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/catalog/menu_catalog.hpp"
#include "tessaphon/tssn/track_creation.hpp"

namespace tessaphon::engine {

namespace {

using ::testing::ElementsAre;

// The shortcut display grammar: modifier words in the order Cmd, Ctrl, Alt, Shift, then a key, a
// key range, a pair of keys for two directions or two keys pressed together; alternatives are
// separated by ", ".
bool is_key(std::string_view key) {
  static const std::set<std::string_view> named = {
      "Space", "Enter", "Home", "End", "Tab", "Up", "Down", "Left", "Right", "F1",
      "F2",    "F3",    "F4",   "F5",  "F6",  "F7", "F8",   "F9",   "F10"};
  if (named.contains(key)) return true;
  if (key.size() != 1) return false;
  const char c = key[0];
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("[],./;'=-`").find(c) != std::string_view::npos;
}

bool is_function_key(std::string_view key) {
  return key.size() >= 2 && key[0] == 'F' && is_key(key);
}

bool is_key_range(std::string_view text) {
  const auto dash = text.find('-', 1);
  if (dash == std::string_view::npos) return false;
  const auto from = text.substr(0, dash), to = text.substr(dash + 1);
  const bool digits =
      from.size() == 1 && to.size() == 1 && std::isdigit(from[0]) && std::isdigit(to[0]);
  if (digits) return from[0] < to[0];
  return is_function_key(from) && is_function_key(to) &&
         std::stoi(std::string(from.substr(1))) < std::stoi(std::string(to.substr(1)));
}

bool is_key_pair(std::string_view text) {
  for (const std::string_view separator : {" / ", "/"}) {
    const auto at = text.find(separator, 1);
    if (at != std::string_view::npos && is_key(text.substr(0, at)) &&
        is_key(text.substr(at + separator.size())))
      return true;
  }
  return false;
}

bool is_shortcut_alternative(std::string_view text) {
  if (text == "Plus/Minus" || text == "Period + n + Period") return true;
  static constexpr std::string_view kModifiers[] = {"Cmd+", "Ctrl+", "Alt+", "Shift+"};
  bool modified = false;
  for (const auto modifier : kModifiers) {
    if (text.starts_with(modifier) && text.size() > modifier.size()) {
      text.remove_prefix(modifier.size());
      modified = true;
    }
  }
  if (is_key(text) || is_key_range(text) || is_key_pair(text)) return true;
  const auto plus = text.find('+');
  return !modified && plus != std::string_view::npos && is_function_key(text.substr(0, plus)) &&
         is_function_key(text.substr(plus + 1));
}

bool is_shortcut_text(std::string_view text) {
  for (;;) {
    const auto comma = text.find(", ");
    if (!is_shortcut_alternative(text.substr(0, comma))) return false;
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 2);
  }
}

TEST(ShortcutGrammar, AcceptsTheDisplayFormsAndRefusesOthers) {
  for (const char* text :
       {"Cmd+Alt+Shift+N", "Ctrl+Alt+Shift+Left", "Cmd+Ctrl+X", "Space", "Cmd+,", "Cmd+Alt+0-5",
        "F1-F4, Alt+1-4, `", "F5-F10, F6+F7, F7+F8, Cmd+6-7", "Cmd+Alt+[ / ]", "Shift+=/-",
        "Alt+Shift+=/-", "Plus/Minus", "Period + n + Period"})
    EXPECT_TRUE(is_shortcut_text(text)) << text;
  for (const char* text : {"Alt+Cmd+N", "Cmd+Cmd+N", "cmd+N", "Cmd+", "Cmd+n", "F11", "Cmd+5-1",
                           "Cmd+N,Cmd+M", "Ctrl+F6+F7", ""})
    EXPECT_FALSE(is_shortcut_text(text)) << text;
}

// Item texts of records whose command no row of the reference menu reaches.
const std::set<std::string> kItemsWithoutMenuRow = {
    "File > Import > Session Data (AAF)...",  // the row "Session Data..." serves the session import
    "Clip > Remove Sync Point",
    "Clip > New MIDI Clip",  // reached from the MIDI editor, not from a menu item of its own
};

TEST(CommandCatalog, EveryRecordIsConsistent) {
  const auto catalog = force_command_catalog();
  ASSERT_FALSE(catalog.empty());
  const auto rows = menu_reference_rows();
  const std::set<std::string_view> menu_rows(rows.begin(), rows.end());
  // Commands that a row reaches through the fixed row table though their own item text differs
  // ("Edit > Can't Undo", "Clip > Rating > 3").
  std::set<std::string> reached;
  for (const auto row : rows) {
    if (auto command = menu_catalog_lookup(row, {})) reached.insert(std::move(*command));
  }
  std::set<std::string_view> ids;
  for (const auto& spec : catalog) {
    SCOPED_TRACE(std::string(spec.id));
    EXPECT_TRUE(ids.insert(spec.id).second) << "identifier given twice";
    // Dotted lower-case words.
    EXPECT_NE(spec.id.find('.'), std::string_view::npos);
    EXPECT_TRUE(std::all_of(spec.id.begin(), spec.id.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    }));
    EXPECT_FALSE(spec.title.empty());
    EXPECT_TRUE(spec.params.starts_with("{"));
    if (spec.shortcut) {
      EXPECT_TRUE(is_shortcut_text(*spec.shortcut)) << *spec.shortcut;
    }
    EXPECT_NE(spec.available, nullptr);
    EXPECT_NE(spec.run, nullptr);
    EXPECT_TRUE(spec.journaled || !spec.undoable);
    EXPECT_FALSE(spec.view_only && (spec.journaled || spec.undoable));
    if (!spec.menu.empty()) {
      const auto item = menu_item_text(spec);
      EXPECT_TRUE(menu_rows.contains(item) || reached.contains(std::string(spec.id)) ||
                  kItemsWithoutMenuRow.contains(item))
          << item;
    }
  }
}

TEST(CommandCatalog, CentralRowsStandInBlockOrder) {
  const char* const central[] = {"file.preview_aaf",
                                 "file.import_aaf",
                                 "clip.edit_lock",
                                 "clip.capture",
                                 "edit.tab",
                                 "session.audio_health",
                                 "zodivovori.process",
                                 "edit.copy_audio_as_midi",
                                 "track.object",
                                 "track.toggle_recent_playlist",
                                 "clip.clear",
                                 "clip.auto_rename",
                                 "engine.clap_plugins",
                                 "engine.vst3_plugins",
                                 "mix.insert_state",
                                 "mix.instrument",
                                 "mix.sampler_clear",
                                 "video.online",
                                 "video.list",
                                 "view.zoom_toggle",
                                 "view.zoom_toggle_cancel",
                                 "edit.strip_silence_preview"};
  std::vector<std::ptrdiff_t> places;
  const auto catalog = force_command_catalog();
  for (const char* id : central) {
    const auto* spec = find_command(id);
    ASSERT_NE(spec, nullptr) << id;
    places.push_back(spec - catalog.data());
  }
  EXPECT_TRUE(std::is_sorted(places.begin(), places.end()));
  const std::span<const CommandSpec> groups[] = {aaf_import_rows(),
                                                 clip_rows(),
                                                 tab_rows(),
                                                 audio_health_rows(),
                                                 offline_processing_rows(),
                                                 copy_audio_as_midi_rows(),
                                                 track_more_rows(),
                                                 clip_list_clear_rows(),
                                                 clip_list_rename_rows(),
                                                 clap_listing_rows(),
                                                 vst3_listing_rows(),
                                                 plugin_state_rows(),
                                                 instrument_rows(),
                                                 sampler_rows(),
                                                 video_rows(),
                                                 zoom_toggle_rows(),
                                                 strip_silence_preview_rows()};
  std::size_t count = 0;
  for (const auto group : groups) count += group.size();
  EXPECT_EQ(count, 65u);
  EXPECT_EQ(clip_rows().size(), 23u);
  EXPECT_EQ(track_more_rows().size(), 21u);
}

TEST(CommandCatalog, FindsOnlyTheExactIdentifier) {
  ASSERT_NE(find_command("clip.rename"), nullptr);
  EXPECT_EQ(find_command("clip.rename")->title, "Rename...");
  for (const char* id : {"Clip.rename", "clip.Rename", "clip.rename ", " clip.rename", "clip.renam",
                         "clip.rename2", ""})
    EXPECT_EQ(find_command(id), nullptr) << '"' << id << '"';
}

TEST(CommandCatalog, CentralRowsCarryTheirRecords) {
  struct Case {
    const char* id;
    const char* title;
    std::optional<std::string_view> shortcut;
    std::vector<std::string_view> menu;
    bool journaled, undoable;
  };
  const Case cases[] = {
      {"file.preview_aaf", "Analyze AAF", std::nullopt, {}, false, false},
      {"file.import_aaf", "Session Data (AAF)...", std::nullopt, {"File", "Import"}, true, true},
      {"clip.rating", "Rating", "Cmd+Alt+0-5", {"Clip", "Rating"}, true, true},
      {"clip.loop", "Loop...", "Cmd+Alt+L", {"Clip"}, true, true},
      {"clip.gain_bypass", "Bypass", std::nullopt, {"Clip", "Clip Gain"}, true, true},
      {"edit.tab", "Tab", std::nullopt, {}, true, false},
      {"edit.copy_audio_as_midi",
       "Audio as MIDI",
       std::nullopt,
       {"Edit", "Copy Special"},
       true,
       false},
      {"track.save_preset", "Save Track Preset...", std::nullopt, {"Track"}, true, false},
      {"track.bypass_eq", "EQ", "Shift+E", {"Track", "Bypass Inserts"}, true, true},
      {"track.toggle_recent_playlist",
       "Toggle Recent Playlist",
       "Ctrl+Alt+Shift+Left",
       {"Track"},
       true,
       true},
      {"clip.clear", "Clear Clips", "Cmd+Shift+B", {}, true, true},
      {"mix.insert_state", "Store Plugin State", std::nullopt, {}, false, false},
      {"video.online", "Video Track Online", std::nullopt, {"Options"}, true, false},
      {"video.offset", "Set Video Start", std::nullopt, {}, true, true},
      {"video.list", "Movies", std::nullopt, {}, false, false},
      {"view.zoom_toggle_cancel", "Cancel Zoom Toggle", "Alt+Shift+E", {}, true, false},
      {"edit.strip_silence_preview", "Strip Silence Rectangles", std::nullopt, {}, false, false},
  };
  for (const auto& c : cases) {
    const auto* spec = find_command(c.id);
    ASSERT_NE(spec, nullptr) << c.id;
    EXPECT_EQ(spec->title, c.title) << c.id;
    EXPECT_EQ(spec->shortcut, c.shortcut) << c.id;
    EXPECT_THAT(std::vector<std::string_view>(spec->menu.view().begin(), spec->menu.view().end()),
                ::testing::ElementsAreArray(c.menu))
        << c.id;
    EXPECT_EQ(spec->journaled, c.journaled) << c.id;
    EXPECT_EQ(spec->undoable, c.undoable) << c.id;
    EXPECT_FALSE(spec->view_only) << c.id;
  }
  // Usage texts are kept whole, quotes and arrows included.
  EXPECT_EQ(find_command("mix.insert_state")->params,
            "{track, slot: 0..9 | \"a\"..\"j\" | \"instrument\", state: base64 | null} → {bytes}. "
            "Not undoable and not journaled (states can be large).");
  EXPECT_EQ(find_command("clip.capture")->params, "{name?}");
}

TEST(CommandCatalog, RowsOfUnbuiltFamiliesRefuseToRun) {
  Engine engine = engine_new(tssn::new_session());
  const auto result = find_command("file.import_aaf")->run(engine, Json::object());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, CommandError::Kind::Unsupported);
}

tssn::Track track_with_clip(std::uint64_t id, std::uint64_t clip_id, std::int64_t sync_point) {
  auto track = tssn::new_track(id, "Audio 1", tssn::TrackKind::Audio, {}, {});
  tssn::Clip clip;
  clip.id = clip_id;
  clip.start = 0;
  clip.length = 1000;
  clip.sync_point = sync_point;
  track.playlists.assign(1, {"Audio 1", {clip}});
  track.active_playlist = 0;
  return track;
}

Engine engine_of_tracks(tssn::TrackList tracks, std::vector<std::uint64_t> selected_clips) {
  auto session = tssn::new_session();
  session.tracks = std::move(tracks);
  session.edit.selected_clips = std::move(selected_clips);
  return engine_new(std::move(session));
}

TEST(AvailabilityChecks, GiveTheirReasons) {
  const Engine empty = engine_of_tracks({}, {});
  const Engine selected = engine_of_tracks({track_with_clip(1, 10, 0)}, {10});

  struct Case {
    const char* id;
    const Engine* engine;
    std::optional<std::string> reason;
  };
  const Case cases[] = {
      {"clip.rename", &empty, "nothing is selected"},
      {"clip.rename", &selected, std::nullopt},
      {"clip.ungroup_all", &empty, std::nullopt},
      {"clip.place_source", &empty, std::nullopt},
      {"video.online", &empty, std::nullopt},
      {"video.offset", &empty, std::nullopt},
      {"video.list", &empty, std::nullopt},
      {"clip.capture", &empty, "make an edit selection first"},
      {"clip.capture", &selected, std::nullopt},
      {"file.import_aaf", &selected, std::nullopt},
      {"mix.insert_state", &empty, "the session has no tracks"},
      {"track.coalesce_vca", &empty, "the session has no tracks"},
      {"track.coalesce_vca", &selected, std::nullopt},
      {"clip.remove_sync_point", &selected, "no selected clip has a sync point"},
      {"clip.clear", &empty, "select clips or files in the Clip List"},
      {"clip.auto_rename", &empty, "select a clip in the Clip List"},
      {"clip.auto_rename", &selected, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto* spec = find_command(c.id);
    ASSERT_NE(spec, nullptr) << c.id;
    EXPECT_EQ(spec->available(*c.engine), c.reason) << c.id;
  }
}

TEST(AvailabilityChecks, SessionImportWaitsForTheTransport) {
  const tssn::EditState edit;
  EXPECT_EQ(idle_transport_reason({{}, edit, true}),
            "Stop playback and recording before importing session data");
  EXPECT_EQ(idle_transport_reason({{}, edit, false}), std::nullopt);
  // The Clip List counts a selected file as a selection.
  tssn::EditState files;
  files.selected_sources = {4};
  EXPECT_EQ(clip_list_selection_reason({{}, files}), std::nullopt);
  EXPECT_EQ(clip_list_clip_reason({{}, files}), "select a clip in the Clip List");
}

TEST(AvailabilityChecks, EditSelectionNeedsARangeOnSelectedTracks) {
  tssn::EditState edit;
  const tssn::TrackList tracks;
  edit.selected_tracks = {1};
  edit.selection = {1000, 1000};
  EXPECT_TRUE(edit_selection_reason({tracks, edit}).has_value());
  edit.selection = {1000, 1001};
  EXPECT_FALSE(edit_selection_reason({tracks, edit}).has_value());
  edit.selected_tracks.clear();
  EXPECT_TRUE(edit_selection_reason({tracks, edit}).has_value());
}

TEST(AvailabilityChecks, SyncPointOfTheClipsTheSelectionNames) {
  const tssn::TrackList tracks = {track_with_clip(1, 10, 0), track_with_clip(2, 20, 300)};
  tssn::EditState edit;
  edit.selected_clips = {10, 20};
  EXPECT_FALSE(sync_point_reason({tracks, edit}).has_value());
  edit.selected_clips = {10};
  EXPECT_TRUE(sync_point_reason({tracks, edit}).has_value());
  // Without selected clips, the clips under the edit selection on the selected tracks count.
  edit.selected_clips.clear();
  edit.selected_tracks = {2};
  edit.selection = {500, 500};
  EXPECT_FALSE(sync_point_reason({tracks, edit}).has_value());
  edit.selection = {1000, 2000};
  EXPECT_TRUE(sync_point_reason({tracks, edit}).has_value());
}

TEST(CommandListing, ShortcutRowsFollowTheCatalogueAndTheFilter) {
  const auto catalog = force_command_catalog();
  const auto all = shortcut_rows(catalog, std::nullopt);
  const auto with_shortcut = std::count_if(
      catalog.begin(), catalog.end(), [](const CommandSpec& s) { return s.shortcut.has_value(); });
  ASSERT_EQ(all.size(), static_cast<std::size_t>(with_shortcut));
  auto ids = [](const Json& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row["id"].get<std::string>());
    return out;
  };
  std::vector<std::string> in_order;
  for (const auto& spec : catalog) {
    if (spec.shortcut) in_order.emplace_back(spec.id);
  }
  EXPECT_EQ(ids(all), in_order);
  const auto lock = std::find_if(all.begin(), all.end(),
                                 [](const Json& r) { return r["id"] == "clip.edit_lock"; });
  ASSERT_NE(lock, all.end());
  EXPECT_EQ(
      json_text(*lock),
      R"({"id":"clip.edit_lock","label":"Edit Lock/Unlock","menu":"Clip","shortcut":"Cmd+L"})");

  // "gain_nudge" is in identifiers; "nudge clip" only in lowered titles.
  using ::testing::IsSupersetOf;
  EXPECT_THAT(ids(shortcut_rows(catalog, "gain_nudge")),
              IsSupersetOf({"clip.gain_nudge_up", "clip.gain_nudge_down"}));
  EXPECT_THAT(ids(shortcut_rows(catalog, "nudge clip")),
              IsSupersetOf({"clip.gain_nudge_up", "clip.gain_nudge_down"}));
  EXPECT_TRUE(shortcut_rows(catalog, "Nudge").empty());  // the filter itself is not lowered
  EXPECT_EQ(shortcut_rows(catalog, "").size(), all.size());
  for (const char* filter : {"zoom", "rating", "bypass", "clip.", "lock/"}) {
    std::vector<std::string> expected;
    for (const auto& spec : catalog) {
      std::string title(spec.title);
      for (auto& c : title) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (spec.shortcut && (spec.id.find(filter) != std::string_view::npos ||
                            title.find(filter) != std::string::npos))
        expected.emplace_back(spec.id);
    }
    EXPECT_EQ(ids(shortcut_rows(catalog, filter)), expected) << filter;
  }
  const auto bypass = shortcut_rows(catalog, "track.bypass_eq");
  ASSERT_EQ(bypass.size(), 1u);
  EXPECT_EQ(bypass[0]["menu"], "Track > Bypass Inserts");
}

TEST(CommandListing, EntryCarriesTheAvailability) {
  const auto* spec = find_command("clip.rating");
  EXPECT_EQ(json_text(command_listing_entry(*spec, std::string("nothing is selected"))),
            R"({"disabled_reason":"nothing is selected","enabled":false,"id":"clip.rating",)"
            R"("label":"Rating","menu":["Clip","Rating"],"params":"{clips?, rating: 0..5}",)"
            R"("shortcut":"Cmd+Alt+0-5"})");
  const auto entry = command_listing_entry(*find_command("video.list"), std::nullopt);
  EXPECT_TRUE(entry["enabled"].get<bool>());
  EXPECT_TRUE(entry["disabled_reason"].is_null());
  EXPECT_TRUE(entry["shortcut"].is_null());
  EXPECT_EQ(entry["menu"], Json::array());
}

}  // namespace
}  // namespace tessaphon::engine
