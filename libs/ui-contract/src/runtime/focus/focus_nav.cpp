// Navigation nodes over the previous pass's stops: members, entry stops, Tab candidates where a
// node counts as one stop, and directional moves that climb to the node that takes them.
#include <algorithm>
#include <variant>

#include "tessaphon/behavior/navigate.hpp"
#include "tessaphon/ui_contract/runtime/focus_record.hpp"

namespace tessaphon::ui_contract {

namespace {

// A member of a node: one of its stops, or a child node holding stops.
using NavMember = std::variant<const FocusStop*, std::uint64_t>;

// The stop itself when it is a direct member of `node`, else the child of `node` on the chain of
// parents that starts at the stop's node.
std::optional<NavMember> stop_under_node(const FocusRecord& record, const FocusStop& stop,
                                         std::uint64_t node) {
  if (stop.node == node) return NavMember{&stop};
  std::uint64_t below = stop.node;
  for (int level = 0; level < kNavChainLimit && below != 0; ++level) {
    const auto found = nav_node_lookup(record, below);
    if (!found) return std::nullopt;
    if (found->parent == node) return NavMember{below};
    below = found->parent;
  }
  return std::nullopt;
}

std::vector<NavMember> node_members(const FocusRecord& record, std::uint64_t node) {
  std::vector<NavMember> members;
  FxSet listed;
  for (const FocusStop& stop : record.previous.stops) {
    const auto member = stop_under_node(record, stop, node);
    if (!member) continue;
    if (const auto* child = std::get_if<std::uint64_t>(&*member)) {
      if (!listed.insert(*child).second) continue;
    }
    members.push_back(*member);
  }
  return members;
}

class PositionList final : public behavior::NavItems {
 public:
  explicit PositionList(std::size_t n) : n_(n) {}
  std::size_t len() const override { return n_; }

 private:
  std::size_t n_;
};

behavior::StepKind step_of(NavMove move) {
  switch (move) {
    case NavMove::Left: return behavior::StepKind::Left;
    case NavMove::Right: return behavior::StepKind::Right;
    case NavMove::Up: return behavior::StepKind::Up;
    case NavMove::Down: return behavior::StepKind::Down;
    case NavMove::PageUp: return behavior::StepKind::PageUp;
    case NavMove::PageDown: return behavior::StepKind::PageDown;
    case NavMove::First: return behavior::StepKind::Home;
    case NavMove::Last: return behavior::StepKind::End;
  }
  return behavior::StepKind::Home;
}

// Steps through the candidates by position; with no position the backward moves start from the
// last candidate and the forward ones from the first.
std::optional<std::size_t> navigate_by_position(std::size_t count, std::optional<std::size_t> at,
                                                std::size_t page, bool wrap, NavMove move) {
  if (count == 0) return std::nullopt;
  if (!at) {
    const bool from_last = move == NavMove::Left || move == NavMove::Up ||
                           move == NavMove::PageUp || move == NavMove::Last;
    return from_last ? count - 1 : 0;
  }
  const PositionList list(count);
  const auto next = behavior::list_step(list, page, wrap, *at, step_of(move));
  if (!next || *next == *at) return std::nullopt;
  return next;
}

bool node_takes(const NavNode& node, NavMove move, std::uint32_t flags) {
  const bool left_right = move == NavMove::Left || move == NavMove::Right;
  const bool up_down = move == NavMove::Up || move == NavMove::Down;
  const bool page = move == NavMove::PageUp || move == NavMove::PageDown;
  if ((flags & 0x100) != 0 && node.key_sensitive != 0) {
    if (up_down) return node.orientation != 1;
    if (left_right || page) return false;
    return node.home_end != 0 && (flags & 0xFF000000u) != 0x2000000u;
  }
  if (left_right) return node.orientation == 0 || node.orientation == 1;
  if (up_down) return node.orientation == 0 || node.orientation == 2;
  if (page) return (flags & 0x100) == 0 && node.page_size.has_value();
  return node.home_end != 0;
}

FocusActions focus_stop(FocusRecord& record, const FocusStop& stop) {
  const FocusStop copy = stop;
  FocusActions actions = focus_move_to(record, copy, 1);
  record.focused = copy.address();
  return actions;
}

}  // namespace

std::optional<NavNode> nav_node_lookup(const FocusRecord& record, std::uint64_t node) {
  if (const auto it = record.previous.nav_index.find(node); it != record.previous.nav_index.end())
    return it->second;
  for (const NavGroup& group : record.previous.groups) {
    if (!std::ranges::binary_search(group.members, node)) continue;
    NavNode member;
    member.home_end = 1;
    member.id = node;
    member.owner = group.owner;
    member.is_stop = 1;
    member.mirrored = group.mirrored;
    return member;
  }
  return std::nullopt;
}

std::uint64_t nav_node_outermost(const FocusRecord& record, std::uint64_t node) {
  std::uint64_t id = node;
  for (int read = 0; read < kNavChainLimit; ++read) {
    const auto found = nav_node_lookup(record, id);
    if (!found || found->parent == 0) return id;
    id = found->parent;
  }
  return id;
}

const FocusStop* nav_node_focus_stop(const FocusRecord& record, const NavNode& start) {
  NavNode node = start;
  for (int level = 0; level < kNavChainLimit; ++level) {
    if (node.entry) {
      for (const FocusStop& stop : record.previous.stops)
        if (stop.address() == *node.entry && stop_under_node(record, stop, node.id)) return &stop;
    }
    const std::vector<NavMember> members = node_members(record, node.id);
    if (members.empty()) return nullptr;
    if (const auto* stop = std::get_if<const FocusStop*>(&members.front())) return *stop;
    const auto child = nav_node_lookup(record, std::get<std::uint64_t>(members.front()));
    if (!child) return nullptr;
    node = *child;
  }
  return nullptr;
}

std::vector<TabCandidate> tab_candidates(const FocusRecord& record, std::uint64_t scope,
                                         bool include_all) {
  const auto see_through = [&](const FocusStop& stop) {
    if (scope == 0) return true;
    if (record.previous.scopes.empty()) return stop.scope == scope;
    std::uint64_t id = stop.scope;
    for (int i = 0; i < 256 && id != 0; ++i) {
      if (id == scope) return true;
      const auto it = record.previous.scopes.find(id);
      if (it == record.previous.scopes.end()) return false;
      const FocusScope& s = it->second;
      if (!(s.mode == 2 || s.traps != 0 || s.remembers != 0 || s.links != 0)) return false;
      id = s.parent;
    }
    return false;
  };
  std::vector<TabCandidate> candidates;
  FxSet nodes_listed;
  for (const FocusStop& stop : record.previous.stops) {
    if (!see_through(stop)) continue;
    if (stop.node != 0) {
      const std::uint64_t outer = nav_node_outermost(record, stop.node);
      if (const auto node = nav_node_lookup(record, outer)) {
        if (node->is_stop == 0 && nodes_listed.insert(outer).second)
          if (const FocusStop* entry = nav_node_focus_stop(record, *node))
            candidates.push_back({entry, outer});
        continue;
      }
    }
    if (stop.skip == 0 && (stop.tab_stop == 1 || include_all)) candidates.push_back({&stop, 0});
  }
  return candidates;
}

std::optional<FocusActions> focus_tab_move(FocusRecord& record, bool forward) {
  const FocusStop* focused = focused_stop(record);
  const std::uint64_t trap = scope_trap(record, focused);
  const std::vector<TabCandidate> candidates = tab_candidates(record, trap, false);
  if (candidates.empty()) return std::nullopt;
  std::optional<std::size_t> at;
  for (std::size_t i = 0; focused != nullptr && i < candidates.size(); ++i) {
    const TabCandidate& c = candidates[i];
    const bool same = c.node != 0 ? focused->node != 0 && nav_node_outermost(record, focused->node) == c.node
                                  : c.stop->address() == focused->address();
    if (same) {
      at = i;
      break;
    }
  }
  const std::size_t n = candidates.size();
  const std::size_t next = !at ? (forward ? 0 : n - 1) : forward ? (*at + 1) % n : (*at + n - 1) % n;
  return focus_stop(record, *candidates[next].stop);
}

std::optional<FocusActions> nav_move(FocusRecord& record, const StopAddress& from, NavMove move,
                                     std::uint32_t flags, bool horizontal_key) {
  const FocusStop* s = focus_stop_find(record, from);
  if (s == nullptr) return std::nullopt;
  const FocusStop start = *s;
  std::optional<NavNode> node;
  if (start.node != 0) {
    node = nav_node_lookup(record, start.node);
  } else if (start.container != 0) {
    node = nav_node_lookup(record, start.container);
    const bool accepted = node && (move == NavMove::Up || move == NavMove::Down) &&
                          start.tab_stop != 0 && start.own_keys == 0 && node->orientation == 2;
    if (!accepted) return std::nullopt;
  }
  if (!node) return std::nullopt;

  std::uint64_t climbed_from = 0;  // the node just left, 0 at the first level
  bool taken = false;
  for (int level = 0; level < kNavChainLimit; ++level) {
    if (horizontal_key && node->mirrored != 0) {
      if (move == NavMove::Left) move = NavMove::Right;
      else if (move == NavMove::Right) move = NavMove::Left;
    }
    if (node_takes(*node, move, flags)) {
      taken = true;
      break;
    }
    if (node->parent == 0) return std::nullopt;
    climbed_from = node->id;
    node = nav_node_lookup(record, node->parent);
    if (!node) return std::nullopt;
  }
  if (!taken) return std::nullopt;

  const std::vector<NavMember> members = node_members(record, node->id);
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < members.size() && !at; ++i) {
    if (const auto* stop = std::get_if<const FocusStop*>(&members[i])) {
      if (climbed_from == 0 && (*stop)->address() == start.address()) at = i;
    } else {
      const std::uint64_t child = std::get<std::uint64_t>(members[i]);
      if (climbed_from != 0) {
        if (child == climbed_from) at = i;
      } else if (std::ranges::any_of(record.previous.stops, [&](const FocusStop& p) {
                   return p.id == start.id && p.node == child;
                 })) {
        at = i;
      }
    }
  }
  if (move == NavMove::Left && at == std::size_t{0} && node->is_stop != 0) {
    if (node->owner == 0) return FocusActions{};
    const FocusStop* owner = focus_stop_find(record, {node->owner, FocusPartWhole{}});
    if (owner == nullptr) return FocusActions{};
    return focus_stop(record, *owner);
  }
  const std::size_t page = node->page_size && *node->page_size != 0 ? *node->page_size : 10;
  const auto chosen = navigate_by_position(members.size(), node->from_ends != 0 ? std::nullopt : at,
                                           page, node->wrap_around != 0, move);
  if (!chosen) {
    if (node->passes != 0) return std::nullopt;
    return FocusActions{};
  }
  if (const auto* stop = std::get_if<const FocusStop*>(&members[*chosen]))
    return focus_stop(record, **stop);
  const auto child = nav_node_lookup(record, std::get<std::uint64_t>(members[*chosen]));
  const FocusStop* entry = child ? nav_node_focus_stop(record, *child) : nullptr;
  if (entry == nullptr) return FocusActions{};
  return focus_stop(record, *entry);
}

}  // namespace tessaphon::ui_contract
