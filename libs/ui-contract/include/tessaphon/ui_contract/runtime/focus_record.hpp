#pragma once
// Keyboard focus of one viewport: the places that can take focus (stops) and the nested regions
// they live in (scopes), registered anew each pass beside the complete tables of the previous
// pass, with the memory that survives passes (which widget and part hold focus, where each scope
// was entered from, a request for a widget not drawn yet). Operations answer focus actions for the
// toolkit; the record never calls it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace tessaphon::ui_contract {

// Id-keyed maps multiply the id by one odd constant.
struct FxIdHash {
  std::size_t operator()(std::uint64_t id) const noexcept { return id * 0x517cc1b727220a95ULL; }
};
template <typename V>
using FxMap = std::unordered_map<std::uint64_t, V, FxIdHash>;
using FxSet = std::unordered_set<std::uint64_t, FxIdHash>;

struct FocusPartNamed {
  std::string text;
  friend bool operator==(const FocusPartNamed&, const FocusPartNamed&) = default;
};
struct FocusPartScoped {
  std::uint64_t handle = 0;
  std::string text;
  friend bool operator==(const FocusPartScoped&, const FocusPartScoped&) = default;
};
struct FocusPartWhole {
  friend bool operator==(const FocusPartWhole&, const FocusPartWhole&) = default;
};
using FocusPart = std::variant<FocusPartNamed, FocusPartScoped, FocusPartWhole>;

struct StopAddress {
  std::uint64_t id = 0;
  FocusPart part = FocusPartWhole{};
  friend bool operator==(const StopAddress&, const StopAddress&) = default;
};

inline constexpr std::uint8_t kKeyCodeEscape = 71;

struct FocusStop {
  FocusPart part = FocusPartWhole{};
  std::uint8_t own_keys = 0;  // the widget handles arrows itself
  std::vector<std::uint8_t> claimed_keys;  // key codes of the keys the widget claims
  std::uint8_t key_capture = 0;  // 0 none, 1 Tab, 2 Left and Right, 3 all four arrows
  std::uint8_t keeps_escape = 0;
  std::uint64_t id = 0;
  std::uint64_t owner = 0;
  std::uint64_t node = 0;       // navigation node the stop is a direct member of
  std::uint64_t container = 0;  // a node that lists the stop without holding it
  std::uint8_t tab_stop = 0;
  std::uint8_t skip = 0;
  std::uint8_t replaceable = 0;
  std::uint64_t scope = 0;  // set at registration
  StopAddress address() const { return {id, part}; }
};

struct FocusScope {
  std::uint64_t id = 0;
  std::optional<StopAddress> remembered;
  std::uint64_t links = 0;
  std::uint8_t traps = 0;
  std::uint8_t remembers = 0;
  std::uint8_t kind = 0;  // 1 pane, 4 command target
  std::uint64_t parent = 0;
  std::shared_ptr<const std::uint8_t> handle;  // its byte: held
  std::uint8_t restores = 0;
  std::uint8_t mode = 0;  // 2 see-through for Tab
};
inline constexpr std::uint8_t kScopePane = 1;
inline constexpr std::uint8_t kScopeCommandTarget = 4;

struct NavNode {
  std::optional<std::uint64_t> page_size;
  std::uint8_t wrap_around = 0;
  std::uint8_t home_end = 0;
  std::uint8_t passes = 0;
  std::uint8_t from_ends = 0;
  std::uint8_t key_sensitive = 0;
  std::uint8_t orientation = 0;  // 0 grid, 1 row, 2 column
  std::optional<StopAddress> entry;
  std::uint64_t id = 0;
  std::uint64_t owner = 0;
  std::uint64_t parent = 0;
  std::uint8_t is_stop = 0;
  std::uint8_t mirrored = 0;
};

struct NavGroup {
  std::vector<std::uint64_t> members;  // ascending
  std::uint64_t owner = 0;
  std::uint8_t mirrored = 0;
};

enum class NavMove : std::uint8_t { Left, Right, Up, Down, PageUp, PageDown, First, Last };

// Kind 0 gives keyboard focus to `id` with the four key-capture flags; kind 1 resets the
// toolkit's focus of `id` when it holds it.
struct FocusAction {
  std::uint8_t kind = 0;
  bool tab = false, horizontal = false, vertical = false, escape = false;
  std::uint64_t id = 0;
  friend bool operator==(const FocusAction&, const FocusAction&) = default;
};
using FocusActions = std::vector<FocusAction>;

struct FocusTables {
  std::vector<FocusStop> stops;
  FxMap<FocusScope> scopes;
  std::vector<std::uint64_t> scope_list;
  FxMap<NavNode> nav_index;
  std::vector<NavGroup> groups;
  std::unordered_map<std::string, std::uint64_t> named;
};

struct FocusRecord {
  FocusTables now, previous;
  FxMap<StopAddress> remembered_parts;
  std::uint64_t target = 0;
  std::optional<StopAddress> focused;
  std::optional<StopAddress> pending;
  std::optional<StopAddress> last_move;
  std::uint8_t last_move_flag = 0;
  std::optional<StopAddress> restore_slot;
  std::vector<std::uint64_t> scope_stack;
  FxSet seen_stops, seen_owners;
  std::vector<std::uint64_t> plain_widgets;
  std::size_t items_taken = 0;
  std::uint8_t focus_from_keys = 0;
};

// The tables of this pass become the previous pass's; fresh ones start.
void focus_pass_rotate(FocusRecord& record);

// A scope opened for the stops registered until it is closed; it takes over the remembered stop
// of its previous-pass entry.
void focus_scope_open(FocusRecord& record, FocusScope scope);
void focus_scope_close(FocusRecord& record);

FocusActions focus_stop_register(FocusRecord& record, FocusStop stop);
const FocusStop* focus_stop_find(const FocusRecord& record, const StopAddress& address);
const FocusStop* focused_stop(const FocusRecord& record);
FocusActions focus_move_to(FocusRecord& record, const FocusStop& stop, std::uint8_t flag);

using FocusRequest = std::variant<StopAddress, std::uint64_t, std::string>;
FocusActions focus_request(FocusRecord& record, const FocusRequest& request);

const FocusScope* focus_scope_lookup(const FocusRecord& record, std::uint64_t scope);
bool scope_within(const FocusRecord& record, std::uint64_t scope, std::uint64_t outer);
std::uint64_t scope_command_target(const FocusRecord& record, std::uint64_t scope);
std::uint64_t scope_trap(const FocusRecord& record, const FocusStop* stop);

const FocusStop* scope_opener(const FocusRecord& record, std::uint64_t scope);
struct ScopeReturn {
  const FocusStop* stop = nullptr;
  std::vector<std::uint64_t> visited;
};
ScopeReturn scope_return_stop(const FocusRecord& record, std::uint64_t scope);
const FocusStop* focus_return(FocusRecord& record, bool inner_only, std::uint64_t scope);
const FocusStop* focus_restore_for(const FocusRecord& record, std::uint64_t widget);

// Navigation over the previous pass's tree. Walks over node chains read at most eight records.
inline constexpr int kNavChainLimit = 8;
std::optional<NavNode> nav_node_lookup(const FocusRecord& record, std::uint64_t node);
std::uint64_t nav_node_outermost(const FocusRecord& record, std::uint64_t node);
const FocusStop* nav_node_focus_stop(const FocusRecord& record, const NavNode& node);

struct TabCandidate {
  const FocusStop* stop = nullptr;
  std::uint64_t node = 0;  // the node the stop stands for, 0 for a plain stop
};
std::vector<TabCandidate> tab_candidates(const FocusRecord& record, std::uint64_t scope,
                                         bool include_all);
// Moves focus one Tab step within the nearest trapping scope, wrapping at both ends.
std::optional<FocusActions> focus_tab_move(FocusRecord& record, bool forward);

// No answer when no node takes the move; an empty list when it is swallowed.
std::optional<FocusActions> nav_move(FocusRecord& record, const StopAddress& from, NavMove move,
                                     std::uint32_t flags, bool horizontal_key);

}  // namespace tessaphon::ui_contract
