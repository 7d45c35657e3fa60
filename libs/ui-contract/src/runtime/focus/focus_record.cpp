// Registering stops and scopes, moving focus with the memory of the scopes on the way, serving
// requests for widgets not drawn yet, and finding where focus returns when a scope closes.
#include "tessaphon/ui_contract/runtime/focus_record.hpp"

#include <algorithm>

namespace tessaphon::ui_contract {

namespace {

// Parent walks stop here even when a table was built with a cycle.
constexpr int kScopeWalkLimit = 256;

bool is_whole(const FocusPart& part) { return std::holds_alternative<FocusPartWhole>(part); }

const FocusScope* find_scope_in(const FxMap<FocusScope>& map, std::uint64_t id) {
  const auto it = map.find(id);
  return it == map.end() ? nullptr : &it->second;
}

FocusAction give_action(const FocusStop& stop) {
  FocusAction action;
  action.kind = 0;
  action.id = stop.owner;
  action.tab = stop.key_capture == 1;
  action.horizontal = stop.key_capture > 1 || stop.node != 0;
  action.vertical = stop.node != 0 || stop.key_capture == 3;
  action.escape = (stop.replaceable != 0 && stop.keeps_escape != 0) ||
                  std::ranges::find(stop.claimed_keys, kKeyCodeEscape) != stop.claimed_keys.end();
  return action;
}

// Whether scope `x` lies on the previous-pass scope chain that starts at `from`.
bool previous_chain_meets(const FocusRecord& record, std::uint64_t from, std::uint64_t x) {
  if (record.previous.scopes.empty()) return from == x;
  std::uint64_t id = from;
  for (int i = 0; i < kScopeWalkLimit && id != 0; ++i) {
    if (id == x) return true;
    const FocusScope* scope = find_scope_in(record.previous.scopes, id);
    if (scope == nullptr) return false;
    id = scope->parent;
  }
  return false;
}

const FocusStop* first_stop_with_id(const FocusRecord& record, std::uint64_t id) {
  for (const auto* tables : {&record.now, &record.previous})
    for (const FocusStop& stop : tables->stops)
      if (stop.id == id) return &stop;
  return nullptr;
}

FocusActions move_and_focus(FocusRecord& record, const FocusStop& stop) {
  const FocusStop copy = stop;  // the move may not outlive a table it points into
  FocusActions actions = focus_move_to(record, copy, 1);
  record.focused = copy.address();
  return actions;
}

}  // namespace

void focus_pass_rotate(FocusRecord& record) {
  // The old previous tables are emptied in place and reused, keeping their storage for the pass.
  std::swap(record.previous, record.now);
  record.now.stops.clear();
  record.now.scopes.clear();
  record.now.scope_list.clear();
  record.now.nav_index.clear();
  record.now.groups.clear();
  record.now.named.clear();
  record.scope_stack.clear();
  record.seen_stops.clear();
  record.seen_owners.clear();
  record.plain_widgets.clear();
  record.items_taken = 0;
}

void focus_scope_open(FocusRecord& record, FocusScope scope) {
  if (scope.parent == 0 && !record.scope_stack.empty()) scope.parent = record.scope_stack.back();
  if (const FocusScope* before = find_scope_in(record.previous.scopes, scope.id))
    scope.remembered = before->remembered;
  record.scope_stack.push_back(scope.id);
  record.now.scope_list.push_back(scope.id);
  record.now.scopes.insert_or_assign(scope.id, std::move(scope));
}

void focus_scope_close(FocusRecord& record) {
  if (!record.scope_stack.empty()) record.scope_stack.pop_back();
}

FocusActions focus_stop_register(FocusRecord& record, FocusStop stop) {
  stop.scope = record.scope_stack.empty() ? 0 : record.scope_stack.back();
  record.seen_stops.insert(stop.id);
  record.seen_owners.insert(stop.owner);
  FocusActions actions;
  if (record.pending && record.pending->id == stop.id && record.pending->part == stop.part) {
    record.pending.reset();
    actions = focus_move_to(record, stop, 1);
    record.focused = stop.address();
  }
  record.now.stops.push_back(std::move(stop));
  return actions;
}

const FocusStop* focus_stop_find(const FocusRecord& record, const StopAddress& address) {
  for (const auto* tables : {&record.now, &record.previous})
    for (const FocusStop& stop : tables->stops)
      if (stop.id == address.id && stop.part == address.part) return &stop;
  return nullptr;
}

const FocusStop* focused_stop(const FocusRecord& record) {
  if (record.target == 0) return nullptr;
  if (const auto part = record.remembered_parts.find(record.target);
      part != record.remembered_parts.end())
    if (const FocusStop* stop = focus_stop_find(record, part->second)) return stop;
  if (const FocusStop* whole = focus_stop_find(record, {record.target, FocusPartWhole{}}))
    return whole;
  for (const auto* tables : {&record.now, &record.previous})
    for (const FocusStop& stop : tables->stops)
      if (stop.owner == record.target) return &stop;
  return nullptr;
}

FocusActions focus_move_to(FocusRecord& record, const FocusStop& stop, std::uint8_t flag) {
  const FocusStop* current = focused_stop(record);
  if (current != nullptr) {
    const StopAddress came_from = current->address();
    const std::uint64_t current_scope = current->scope;
    std::uint64_t id = stop.scope;
    for (int i = 0; i < kScopeWalkLimit && id != 0; ++i) {
      const FocusScope* x = focus_scope_lookup(record, id);
      if (x == nullptr) break;
      const std::uint64_t parent = x->parent;
      if (x->remembers != 0 && x->traps == 0 && !previous_chain_meets(record, current_scope, id)) {
        for (auto* tables : {&record.now, &record.previous})
          if (auto it = tables->scopes.find(id); it != tables->scopes.end())
            it->second.remembered = came_from;
      }
      id = parent;
    }
  }
  const std::uint64_t owner = stop.owner;
  const auto part = record.remembered_parts.find(owner);
  if (!(record.target == owner && part != record.remembered_parts.end() &&
        part->second == stop.address())) {
    record.last_move = stop.address();
    record.last_move_flag = flag;
  }
  record.remembered_parts.insert_or_assign(owner, stop.address());
  record.target = owner;
  return {give_action(stop)};
}

FocusActions focus_request(FocusRecord& record, const FocusRequest& request) {
  StopAddress address;
  if (const auto* given = std::get_if<StopAddress>(&request)) {
    address = *given;
  } else if (const auto* id = std::get_if<std::uint64_t>(&request)) {
    address = {*id, FocusPartWhole{}};
  } else {
    const std::string& name = std::get<std::string>(request);
    std::optional<std::uint64_t> found;
    for (const auto* tables : {&record.now, &record.previous})
      if (!found)
        if (auto it = tables->named.find(name); it != tables->named.end()) found = it->second;
    if (!found) return {};
    address = {*found, FocusPartWhole{}};
  }
  if (const FocusStop* stop = focus_stop_find(record, address)) return move_and_focus(record, *stop);
  if (is_whole(address.part))
    if (const FocusStop* stop = first_stop_with_id(record, address.id))
      return move_and_focus(record, *stop);
  record.focused = address;
  record.pending = address;
  record.target = address.id;
  FocusAction action;
  action.id = address.id;
  return {action};
}

const FocusScope* focus_scope_lookup(const FocusRecord& record, std::uint64_t scope) {
  if (const FocusScope* now = find_scope_in(record.now.scopes, scope)) return now;
  return find_scope_in(record.previous.scopes, scope);
}

bool scope_within(const FocusRecord& record, std::uint64_t scope, std::uint64_t outer) {
  std::uint64_t id = scope;
  for (int i = 0; i < kScopeWalkLimit && id != 0; ++i) {
    if (id == outer) return true;
    const FocusScope* s = focus_scope_lookup(record, id);
    if (s == nullptr) return false;
    id = s->parent;
  }
  return false;
}

std::uint64_t scope_command_target(const FocusRecord& record, std::uint64_t scope) {
  std::uint64_t id = scope;
  for (int i = 0; i < kScopeWalkLimit && id != 0; ++i) {
    const FocusScope* s = focus_scope_lookup(record, id);
    if (s == nullptr) return 0;
    if (s->kind == kScopeCommandTarget) return id;
    id = s->parent;
  }
  return 0;
}

std::uint64_t scope_trap(const FocusRecord& record, const FocusStop* stop) {
  if (stop == nullptr) {
    for (auto it = record.previous.scope_list.rbegin(); it != record.previous.scope_list.rend(); ++it)
      if (const FocusScope* s = find_scope_in(record.previous.scopes, *it); s && s->traps != 0)
        return *it;
    return 0;
  }
  std::uint64_t id = stop->scope;
  for (int i = 0; i < kScopeWalkLimit && id != 0; ++i) {
    const FocusScope* s = find_scope_in(record.previous.scopes, id);
    if (s == nullptr) return 0;
    if (s->traps != 0) return id;
    id = s->parent;
  }
  return 0;
}

const FocusStop* scope_opener(const FocusRecord& record, std::uint64_t scope) {
  const FocusScope* a = focus_scope_lookup(record, scope);
  if (a == nullptr || a->remembers == 0 || !a->remembered) return nullptr;
  if (a->parent != 0 && focus_scope_lookup(record, a->parent) == nullptr) return nullptr;
  const FocusStop* stop = focus_stop_find(record, *a->remembered);
  if (stop == nullptr || scope_within(record, stop->scope, scope)) return nullptr;
  return stop;
}

ScopeReturn scope_return_stop(const FocusRecord& record, std::uint64_t scope) {
  ScopeReturn answer;
  answer.visited.push_back(scope);
  while (true) {
    const FocusStop* opener = scope_opener(record, answer.visited.back());
    if (opener == nullptr) return answer;
    if (opener->node != 0 && opener->node == opener->container) {
      const std::uint64_t k = scope_command_target(record, opener->scope);
      if (k == 0) {
        answer.stop = opener;
        return answer;
      }
      if (std::ranges::find(answer.visited, k) != answer.visited.end()) return answer;
      answer.visited.push_back(k);
      continue;
    }
    answer.stop = opener;
    return answer;
  }
}

const FocusStop* focus_return(FocusRecord& record, bool inner_only, std::uint64_t scope) {
  const FocusStop* focused = focused_stop(record);
  if (focused == nullptr) return nullptr;
  std::optional<StopAddress> result;
  if (!inner_only) {
    const ScopeReturn back = scope_return_stop(record, scope);
    const bool inside = std::ranges::any_of(
        back.visited, [&](std::uint64_t v) { return scope_within(record, focused->scope, v); });
    if (inside && back.stop != nullptr) result = back.stop->address();
  } else if (scope_within(record, focused->scope, scope)) {
    const FocusScope* b = focus_scope_lookup(record, scope);
    if (b != nullptr && b->remembers != 0) result = b->remembered;
  }
  if (!result) return nullptr;
  if (record.restore_slot && record.restore_slot->id == result->id) {
    result->part = record.restore_slot->part;
    record.restore_slot.reset();
  }
  return focus_stop_find(record, *result);
}

const FocusStop* focus_restore_for(const FocusRecord& record, std::uint64_t widget) {
  StopAddress address{widget, FocusPartWhole{}};
  if (auto it = record.remembered_parts.find(widget); it != record.remembered_parts.end())
    address.part = it->second.part;
  const FocusStop* stop = nullptr;
  for (const FocusStop& s : record.previous.stops)
    if (s.id == address.id && s.part == address.part) {
      stop = &s;
      break;
    }
  if (stop == nullptr) return nullptr;
  std::optional<StopAddress> supplied;
  std::uint64_t id = stop->scope;
  for (int i = 0; i < kScopeWalkLimit && id != 0; ++i) {
    const FocusScope* now = find_scope_in(record.now.scopes, id);
    const FocusScope* any = now != nullptr ? now : find_scope_in(record.previous.scopes, id);
    if (any == nullptr) break;
    if (now != nullptr && now->restores == 0) {
      if (supplied) break;
    } else if (any->remembers != 0) {
      supplied = any->remembered;
    }
    id = any->parent;
  }
  if (!supplied) return nullptr;
  for (const FocusStop& s : record.now.stops)
    if (s.id == supplied->id && s.part == supplied->part) return &s;
  return nullptr;
}

}  // namespace tessaphon::ui_contract
