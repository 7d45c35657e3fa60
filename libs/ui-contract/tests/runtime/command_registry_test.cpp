#include <gtest/gtest.h>

#include "tessaphon/keymap/overrides.hpp"
#include "tessaphon/ui_contract/runtime/command_registry.hpp"

namespace {

using namespace tessaphon;
using namespace tessaphon::ui_contract;

CommandSetProvider test_set(std::string name, std::vector<std::string> ids) {
  CommandSetProvider provider;
  provider.name = std::move(name);
  provider.commands = [ids]() -> std::expected<std::vector<UiCommand>, RegistryError> {
    std::vector<UiCommand> commands;
    for (const std::string& id : ids) commands.push_back({id, id, "app", {}});
    return commands;
  };
  return provider;
}

TEST(CommandRegistry, SetsContributeInTheOrderOfTheirTypePathsAndIdsAreUnique) {
  const auto registry =
      command_registry_build({test_set("lib::Zoom", {"zoom.in"}), test_set("lib::Edit", {"edit.cut", "edit.copy"}),
                              test_set("lib::Ed", {"ed.x"})});
  ASSERT_TRUE(registry.has_value());
  std::vector<std::string> ids;
  for (const UiCommand& c : (*registry)->entries) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"ed.x", "edit.cut", "edit.copy", "zoom.in"}));
  ASSERT_NE(command_registry_find(**registry, "edit.copy"), nullptr);
  EXPECT_EQ(command_registry_find(**registry, "edit.copy")->id, "edit.copy");
  EXPECT_EQ(command_registry_find(**registry, "edit"), nullptr);

  for (const auto& order : {std::vector<std::string>{"a::First", "b::Second"},
                            std::vector<std::string>{"b::Second", "a::First"}}) {
    const auto twice = command_registry_build({test_set(order[0], {"same.id"}), test_set(order[1], {"same.id"})});
    ASSERT_FALSE(twice.has_value());
    EXPECT_EQ(twice.error().message, "two commands have the id same.id");
  }
}

TEST(CommandRegistry, ASetsErrorEndsTheBuildAndAFailedBuildIsNotKept) {
  CommandSetProvider broken;
  broken.name = "lib::Broken";
  broken.commands = []() -> std::expected<std::vector<UiCommand>, RegistryError> {
    return std::unexpected(RegistryError{"the scope of x.y is not a valid scope name"});
  };
  register_command_set(test_set("lib::Fine", {"fine.a"}));
  register_command_set(broken);
  const auto failed = command_registry(0);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message, "the scope of x.y is not a valid scope name");
  EXPECT_FALSE(command_registry(0).has_value());  // built again, failing again

  CommandSetProvider notes = test_set("lib::Window", {"window.move"});
  notes.first_notes = [] { return std::vector<CommandNote>{{"window.move", 0}, {"window.size", 0}}; };
  const auto built = command_registry_build({notes});
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ((*built)->first_notes.size(), 2u);
}

TEST(CommandRegistry, ARegistryIsBuiltOncePerOption) {
  register_command_set(test_set("lib::Nav", {"nav.up"}));
  const auto first = command_registry(1);
  register_command_set(test_set("lib::Late", {"late.x"}));
  const auto again = command_registry(1);
  ASSERT_TRUE(first && again);
  EXPECT_EQ(*first, *again);
  EXPECT_EQ(command_registry_find(**again, "late.x"), nullptr);
  EXPECT_NE(command_registry_find(**command_registry(2), "late.x"), nullptr);
}

TEST(CommandTable, AScopedBindingFallsBackOnTheBareId) {
  CommandTable table;
  table.entries = {{"edit.find", "Find", "app", {}}, {"edit.find", "Find in browser", "browser", {}}};
  table.keys = {{"edit.find", 0}, {scoped_binding_key("edit.find", "browser"), 1}, {"ghost", 9}};
  EXPECT_EQ(scoped_binding_key("edit.find", "app"), "edit.find");
  EXPECT_EQ(command_table_find_binding(table, "edit.find", "browser")->title, "Find in browser");
  EXPECT_EQ(command_table_find_binding(table, "edit.find", "mixer")->title, "Find");
  EXPECT_EQ(command_table_find_binding(table, "ghost", "app"), nullptr);  // past the table's end
  EXPECT_EQ(command_table_find_binding(table, "other", "app"), nullptr);
}

keymap::Shortcut shortcut(std::string_view text) { return *keymap::parse_shortcut_text(text); }

TEST(ScopeBindings, AKeymapReplacesClearsOrKeepsACommandsShortcutsPerScope) {
  std::vector<keymap::CommandEntry> entries(2);
  entries[0].command.id = "edit.find";
  entries[0].scope = "app";
  entries[0].shortcuts = {*keymap::parse_shortcut("Cmd+F"), *keymap::parse_shortcut("browser: F3")};
  entries[1].command.id = "edit.swap";
  entries[1].scope = "app";
  entries[1].shortcuts = {*keymap::parse_shortcut("Cmd+J")};
  keymap::ScopeRegistry scopes = keymap::scope_registry_add_plain({}, "browser");
  keymap::Keymap keymap = keymap::keymap_build(std::move(entries), scopes, keymap::KeyPlatform::Linux);
  keymap::KeymapOverrides overrides;
  overrides.override_map = {{"edit.swap", {"Cmd+K"}}};
  keymap::keymap_set_overrides(keymap, overrides);

  const std::vector<UiCommand> set = {{"edit.find", "Find", "app", {shortcut("Cmd+Shift+F")}},
                                      {"edit.swap", "Swap", "app", {shortcut("Cmd+J")}},
                                      {"edit.other", "Other", "app", {shortcut("F9")}}};
  const auto browser = apply_scope_bindings(set, keymap, "browser");
  EXPECT_EQ(browser[0].shortcuts, (std::vector<keymap::Shortcut>{shortcut("F3")}));
  EXPECT_EQ(browser[1].shortcuts, set[1].shortcuts);  // nothing in that scope, nothing removed
  EXPECT_EQ(browser[2].shortcuts, set[2].shortcuts);  // unknown to the keymap
  const auto app = apply_scope_bindings(set, keymap, "app");
  EXPECT_EQ(app[1].shortcuts, (std::vector<keymap::Shortcut>{shortcut("Cmd+K")}));

  // An override that drops the browser binding unbinds the command in that scope only.
  overrides.override_map = {{"edit.find", {"Cmd+F"}}};
  keymap::keymap_set_overrides(keymap, overrides);
  EXPECT_TRUE(apply_scope_bindings(set, keymap, "browser")[0].shortcuts.empty());
  EXPECT_EQ(apply_scope_bindings(set, keymap, "app")[0].shortcuts,
            (std::vector<keymap::Shortcut>{shortcut("Cmd+F")}));
}

TEST(WindowCommands, OnlyTheExactIdsAreRecognised) {
  EXPECT_EQ(window_command_parse("window.next_pane"), (WindowCommand{WindowCommandKind::PaneCycle, true}));
  EXPECT_EQ(window_command_parse("window.toggle_panels_keep_tools"),
            (WindowCommand{WindowCommandKind::TogglePanels, true}));
  EXPECT_EQ(window_command_parse("window.focus_menu_bar"), (WindowCommand{WindowCommandKind::MenuBar, false}));
  for (const char* other : {"window.next", "Window.next_pane", "window.next_pane ", ""})
    EXPECT_EQ(window_command_parse(other), std::nullopt) << other;
}

}  // namespace
