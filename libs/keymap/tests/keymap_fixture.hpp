#pragma once
// A small command list like the command sets register: application-wide commands, commands of a
// tracked pane, of plain scopes (two of them paired) and grouped commands.
#include <gtest/gtest.h>

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tessaphon/keymap/keymap.hpp"
#include "tessaphon/keymap/overrides.hpp"

namespace keymap_fixture {

using namespace tessaphon::keymap;

inline CommandRef ref(const char* id, nlohmann::json params = nullptr) {
  return CommandRef{id, CommandParams(std::move(params))};
}

inline ScopedShortcut scoped(const char* text) {
  auto parsed = parse_shortcut(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? *parsed : ScopedShortcut{};
}

inline CommandEntry entry(const char* id, const char* scope,
                          std::initializer_list<const char*> texts,
                          std::optional<std::string> group = std::nullopt, bool extra_alt = false) {
  CommandEntry e;
  e.command = ref(id);
  e.title = id;
  e.scope = scope;
  for (const char* text : texts) e.shortcuts.push_back(scoped(text));
  if (group) e.group = CommandGroup{true, std::move(*group)};
  e.extra_alt = extra_alt;
  return e;
}

// Command indexes of the fixture, in registration order.
enum Command : std::uint32_t {
  kFileSave,
  kEditSelectAll,
  kToolArrow,
  kTransportLocate,
  kViewQuick,
  kPaneSelectAll,
  kPaneFind,
  kCanvasFind,
  kAppFind,
  kMixerSolo,
  kBrowserOpen,
  kAppJump,
  kZoomIn,
  kZoomFit,
  kNavNext,
  kNavNote,
  kClipSplit,
  kClipEdit,
  kSystemSwitch,
  kMarkerAdd,
  kMarkerList,
  kEditDelete,
  kViewScroll,
  kToolPencil,
  kZoomPlus,
  kFixtureCount,
};

inline std::vector<CommandEntry> fixture_entries() {
  return {
      entry("file.save", "Application", {"Cmd+S"}),
      entry("edit.select_all", "Application", {"Cmd+A"}),
      entry("tool.arrow", "Application", {"A"}),
      entry("transport.locate", "Application", {"F5"}),
      entry("view.quick", "Application", {"Alt+Q"}),
      entry("pane.select_all", "pane", {"Cmd+A"}),
      entry("pane.find", "pane", {"Cmd+K"}),
      entry("canvas.find", "canvasView", {"Cmd+K", "Application: Cmd+Shift+K"}),
      entry("app.find", "Application", {"Cmd+K"}),
      entry("mixer.solo", "mixer", {"Cmd+J"}),
      entry("browser.open", "browser", {"Cmd+J"}),
      entry("app.jump", "Application", {"Cmd+J"}),
      entry("zoom.in", "Application", {"Z"}, "zoom"),
      entry("zoom.fit", "Application", {"Z"}, "zoom"),
      entry("nav.next", "Application", {"N"}, "nav"),
      entry("nav.note", "Application", {"N"}, "notes"),
      entry("clip.split", "Application", {"Ctrl+E"}),
      entry("clip.edit", "Application", {"Cmd+E", "mixer: Shift+E"}),
      entry("system.switch", "Application", {"Cmd+Tab", "Ctrl+Alt+F2", "Ctrl+Tab", "Hold Cmd+Tab"}),
      entry("marker.add", "Application", {"M"}),
      entry("marker.list", "Application", {"M M"}),
      entry("edit.delete", "Application", {"Delete"}),
      entry("view.scroll", "Application", {"Hold Space", "Hold H"}),
      entry("tool.pencil", "Application", {"P"}, std::nullopt, true),
      entry("zoom.plus", "Application", {"Cmd+="}),
  };
}

// "pane" and "timeline" are tracked; "canvasView" and "mixer" are plain and paired; "browser" is
// plain and unpaired.
inline ScopeRegistry fixture_registry(bool assume_overlap = false) {
  ScopeRegistry registry;
  registry.assume_overlap = assume_overlap;
  registry = scope_registry_add_tracked(std::move(registry), "pane");
  registry = scope_registry_add_tracked(std::move(registry), "timeline");
  for (const char* plain : {"canvasView", "mixer", "browser"}) {
    registry = scope_registry_add_plain(std::move(registry), plain);
  }
  registry.scope_pairs.emplace_back("canvasView", "mixer");
  return registry;
}

// The board's sequence: build, then the platform's reserved chords.
inline Keymap fixture_keymap(KeyPlatform platform, bool assume_overlap = false) {
  Keymap keymap = keymap_build(fixture_entries(), fixture_registry(assume_overlap), platform);
  keymap_finish(keymap, parse_reserved_chords(reserved_chord_texts(platform)));
  return keymap;
}

inline Chord chord_of(const char* text) {
  auto parsed = parse_chord(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? *parsed : Chord{};
}

inline Shortcut shortcut_of(const char* text) {
  auto parsed = parse_shortcut_text(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? *parsed : Shortcut{};
}

}  // namespace keymap_fixture
