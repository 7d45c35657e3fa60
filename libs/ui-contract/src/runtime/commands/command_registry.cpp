// Building the command registry from the registered sets, finding commands, and applying a
// keymap's scoped bindings.
#include "tessaphon/ui_contract/runtime/command_registry.hpp"

#include <algorithm>
#include <map>
#include <mutex>

#include "tessaphon/keymap/binding_lookup.hpp"

namespace tessaphon::ui_contract {

namespace {

struct ProviderList {
  std::mutex lock;
  std::vector<CommandSetProvider> providers;
  std::map<std::uint8_t, std::shared_ptr<const CommandRegistry>> built;
};

ProviderList& provider_list() {
  static ProviderList list;
  return list;
}

void add_notes(std::unordered_map<std::string, std::uint64_t>& table, std::vector<CommandNote> notes) {
  table.reserve(table.empty() ? notes.size() : table.size() + notes.size() / 2);
  for (auto& [text, word] : notes) table.emplace(std::move(text), word);
}

}  // namespace

void register_command_set(CommandSetProvider provider) {
  ProviderList& list = provider_list();
  std::lock_guard guard(list.lock);
  list.providers.push_back(std::move(provider));
}

std::expected<std::shared_ptr<const CommandRegistry>, RegistryError> command_registry_build(
    std::vector<CommandSetProvider> providers) {
  std::ranges::stable_sort(providers, {}, &CommandSetProvider::name);
  auto registry = std::make_shared<CommandRegistry>();
  for (const CommandSetProvider& provider : providers) {
    auto commands = provider.commands ? provider.commands() : std::vector<UiCommand>{};
    if (!commands) return std::unexpected(commands.error());
    for (UiCommand& command : *commands) {
      if (!registry->index.emplace(command.id, registry->entries.size()).second)
        return std::unexpected(RegistryError{"two commands have the id " + command.id});
      registry->entries.push_back(std::move(command));
    }
    if (provider.first_notes) add_notes(registry->first_notes, provider.first_notes());
    if (provider.second_notes) add_notes(registry->second_notes, provider.second_notes());
    if (provider.third_notes)
      for (const auto& note : provider.third_notes()) registry->third_notes.push_back(note);
    if (provider.text) registry->texts.insert(*provider.text);
    if (provider.wide_notes) {
      auto wide = provider.wide_notes();
      if (!wide) return std::unexpected(wide.error());
      registry->wide_notes.insert(registry->wide_notes.end(), wide->begin(), wide->end());
    }
  }
  return registry;
}

std::expected<std::shared_ptr<const CommandRegistry>, RegistryError> command_registry(std::uint8_t option) {
  ProviderList& list = provider_list();
  std::lock_guard guard(list.lock);
  if (const auto it = list.built.find(option); it != list.built.end()) return it->second;
  auto built = command_registry_build(list.providers);
  if (built) list.built.emplace(option, *built);
  return built;
}

const UiCommand* command_registry_find(const CommandRegistry& registry, std::string_view id) {
  const auto it = registry.index.find(std::string(id));
  return it == registry.index.end() ? nullptr : &registry.entries[it->second];
}

std::string scoped_binding_key(std::string_view id, std::string_view scope) {
  std::string key(id);
  if (scope != kDefaultScope) {
    key += ' ';
    key += scope;
  }
  return key;
}

const UiCommand* command_table_find_binding(const CommandTable& table, std::string_view id,
                                            std::string_view scope) {
  auto found = table.keys.find(scoped_binding_key(id, scope));
  if (found == table.keys.end()) found = table.keys.find(std::string(id));
  if (found == table.keys.end() || found->second >= table.entries.size()) return nullptr;
  return &table.entries[found->second];
}

std::vector<UiCommand> apply_scope_bindings(std::vector<UiCommand> commands,
                                            const keymap::Keymap& keymap, std::string_view scope) {
  for (UiCommand& command : commands) {
    const auto index = keymap::keymap_binding_for_text(keymap, command.id);
    if (!index) continue;
    std::vector<keymap::Shortcut> bound;
    for (const keymap::Binding& binding : keymap.bindings[*index])
      if (binding.scope == scope) bound.push_back(binding.shortcut);
    if (!bound.empty()) {
      command.shortcuts = std::move(bound);
      continue;
    }
    const bool had_default = std::ranges::any_of(
        keymap.defaults[*index], [&](const keymap::Binding& b) { return b.scope == scope; });
    if (had_default) command.shortcuts.clear();
  }
  return commands;
}

std::optional<WindowCommand> window_command_parse(std::string_view id) {
  using enum WindowCommandKind;
  if (id == "window.toggle_panels") return WindowCommand{TogglePanels, false};
  if (id == "window.toggle_panels_keep_tools") return WindowCommand{TogglePanels, true};
  if (id == "window.previous_pane") return WindowCommand{PaneCycle, false};
  if (id == "window.next_pane") return WindowCommand{PaneCycle, true};
  if (id == "window.focus_menu_bar") return WindowCommand{MenuBar, false};
  return std::nullopt;
}

}  // namespace tessaphon::ui_contract
