#pragma once
// The framework's commands come in command sets, each a static provider registered at start-up.
// The registry is one table of every command of every set, indexed by command id, built once per
// option and then shared read-only. Beside it: finding a command by a scoped binding, applying a
// keymap's bindings of one scope to a set's commands, and the runtime's built-in window commands.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tessaphon/keymap/keymap.hpp"

namespace tessaphon::ui_contract {

struct UiCommand {
  std::string id;
  std::string title;
  std::string scope;  // the command's own scope; "app" for the default one
  std::vector<keymap::Shortcut> shortcuts;
  friend bool operator==(const UiCommand&, const UiCommand&) = default;
};

struct RegistryError {
  std::string message;
  friend bool operator==(const RegistryError&, const RegistryError&) = default;
};

// A text with a word: the auxiliary records of the first two lists.
using CommandNote = std::pair<std::string, std::uint64_t>;

struct CommandSetProvider {
  std::string name;  // the set's type path; sets are taken in byte order of it
  std::function<std::expected<std::vector<UiCommand>, RegistryError>()> commands;
  std::function<std::vector<CommandNote>()> first_notes;
  std::function<std::vector<CommandNote>()> second_notes;
  std::function<std::vector<std::array<std::uint64_t, 4>>()> third_notes;
  std::function<std::expected<std::vector<std::array<std::uint64_t, 7>>, RegistryError>()> wide_notes;
  std::optional<std::string> text;
};

struct CommandRegistry {
  std::vector<UiCommand> entries;
  std::unordered_map<std::string, std::size_t> index;
  std::unordered_map<std::string, std::uint64_t> first_notes, second_notes;
  std::vector<std::array<std::uint64_t, 4>> third_notes;
  std::unordered_set<std::string> texts;
  std::vector<std::array<std::uint64_t, 7>> wide_notes;
};

// Adds a provider to the process-wide list that registries are built from.
void register_command_set(CommandSetProvider provider);

// The registry of the given providers, or the first error; duplicate ids are refused.
std::expected<std::shared_ptr<const CommandRegistry>, RegistryError> command_registry_build(
    std::vector<CommandSetProvider> providers);
// Built on first use per option value from the registered sets, then shared. A failed build is
// not kept: the next request builds again.
std::expected<std::shared_ptr<const CommandRegistry>, RegistryError> command_registry(std::uint8_t option);

const UiCommand* command_registry_find(const CommandRegistry& registry, std::string_view id);

// The key of a binding in a command table: the id alone for the default scope, else the id, a
// blank and the scope.
inline constexpr std::string_view kDefaultScope = "app";
std::string scoped_binding_key(std::string_view id, std::string_view scope);

// A command table of the board: entries keyed by their scoped binding key or their bare id.
struct CommandTable {
  std::vector<UiCommand> entries;
  std::unordered_map<std::string, std::size_t> keys;
};
// The scoped entry when present, else the bare id's.
const UiCommand* command_table_find_binding(const CommandTable& table, std::string_view id,
                                            std::string_view scope);

// Each command's shortcuts replaced by the keymap's bindings in `scope`, emptied when the keymap
// removed the command's default bindings there, else kept.
std::vector<UiCommand> apply_scope_bindings(std::vector<UiCommand> commands,
                                            const keymap::Keymap& keymap, std::string_view scope);

enum class WindowCommandKind : std::uint8_t { TogglePanels = 0, PaneCycle = 1, MenuBar = 2 };
struct WindowCommand {
  WindowCommandKind kind = WindowCommandKind::TogglePanels;
  bool flag = false;  // keep tools, or forward
  friend bool operator==(const WindowCommand&, const WindowCommand&) = default;
};
std::optional<WindowCommand> window_command_parse(std::string_view id);

}  // namespace tessaphon::ui_contract
