#pragma once
// The dock transaction: every change to a workspace runs on a private copy, under a rules source
// and the lock switch, and takes effect only when the copy is valid. On failure the caller's
// workspace is exactly as it was.
#include <expected>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "tessaphon/behavior/dock/reopen.hpp"
#include "tessaphon/behavior/dock/rules.hpp"

namespace tessaphon::behavior::dock {

// Success carries the panels the transaction closed that are still closed at its end.
template <class P>
using TransactionResult = std::expected<std::vector<P>, DockError>;

namespace detail {

// The rules as the transaction reads them: the source's record with the lock applied. Flags
// 5 to 7 never change with the lock, so rule offenders are judged by the source itself.
template <class P, class Rules>
struct EffectiveRules {
  const Rules& source;
  bool locked;
  PanelRules operator()(const P& p) const { return with_lock(source(p), locked); }
  static constexpr bool kNeverOffends = never_offends<Rules>();
};

// Replaces an Open without anchor of an unplaced panel in a rooted layout by an OpenAt at the
// default destination: a suitable end-side dock group, any suitable dock group, else the end
// edge beside the first panel that is not pinned.
template <class P, class Rules>
std::expected<Action<P>, DockError> default_open(const Saved<P>& layout, const P& panel, const Rules& rules) {
  const bool can_group = rules(panel).can_group;
  const auto placed = dock_workspace_panels(layout);
  std::vector<std::pair<P, std::optional<PanelLocation>>> candidates;
  candidates.reserve(placed.size());
  for (const P& p : placed) candidates.emplace_back(p, find_panel_location(layout, p));
  const auto accepts = [&](const std::pair<P, std::optional<PanelLocation>>& c, bool end_only) {
    if (!c.second) return false;
    if (end_only) {
      const auto* col = std::get_if<InColumn>(&*c.second);
      const Dock<P>* dock = col == nullptr ? nullptr : dock_at(layout, col->path);
      if (dock == nullptr || dock->side != DockEdge::End) return false;
    }
    return dock_group_accepts(rules, can_group, layout, c.first, *c.second);
  };
  for (const bool end_only : {true, false})
    for (const auto& c : candidates)
      if (accepts(c, end_only)) return Action<P>{edit::OpenAt<P>{panel, c.first, TabPlacement<P>{}}};
  for (const auto& c : candidates)
    if (!pinned(rules(c.first))) return Action<P>{edit::OpenAt<P>{panel, c.first, EdgePlacement{DockSide::End}}};
  return std::unexpected(DockError::MissingDestination);
}

// Validation, preparation, admission and the edit itself on a copy of `layout`; the layout is
// replaced only on success.
template <class P, class Rules>
DockResult apply_one(Saved<P>& layout, Action<P> action, const Rules& source, bool locked) {
  if (auto v = validate_layout(layout); !v) return v;
  // Native placements do not move panels within the layout, so the lock does not govern them.
  const bool lock = locked && !std::holds_alternative<edit::SetNative<P>>(action);
  const EffectiveRules<P, Rules> rules{source, lock};
  const PanelTest<P> step_test = [&](const P& p) { return move_refused(rules(p)); };
  const PanelTest<P> edit_test = [&](const P& p) { return pinned(rules(p)); };
  bool judged = false;
  if (const auto* open = std::get_if<edit::Open<P>>(&action);
      open && !open->anchor && layout.root && !layout_contains_panel(layout, open->panel)) {
    auto prepared = default_open(layout, open->panel, rules);
    if (!prepared) return failed(prepared.error());
    action = std::move(*prepared);
  } else if (const auto* step = std::get_if<edit::StepGroup<P>>(&action)) {
    auto move = step_group_move(layout, step->panel, step->up, step_test);
    if (!move) return failed(move.error());
    action = std::move(*move);
    judged = true;
  }
  if (!judged)
    if (auto admitted = admit_edit(layout, action, rules); !admitted) return admitted;
  Saved<P> edited = layout;
  if (auto r = apply_dock_action(edited, action, edit_test); !r) return r;
  if (auto v = validate_layout(edited); !v) return v;
  if (new_rule_offenders(edited, layout, source)) return failed(DockError::OperationNotAllowed);
  layout = std::move(edited);
  return {};
}

template <class P>
void erase_first_pair(std::vector<LocatedPanel<P>>& pairs, const P& panel) {
  const auto it = std::find_if(pairs.begin(), pairs.end(), [&](const auto& x) { return x.first == panel; });
  if (it != pairs.end()) pairs.erase(it);
}

// The remembered places of panels about to close, taken before the edit runs.
template <class P>
std::vector<LocatedPanel<P>> places_of(const Saved<P>& layout, const std::vector<P>& closing) {
  std::vector<LocatedPanel<P>> pairs;
  if (closing.size() == 1) {
    if (auto loc = location_of_panel(layout, closing.front())) pairs.emplace_back(closing.front(), std::move(*loc));
    return pairs;
  }
  Saved<P> scratch = layout;
  std::vector<std::optional<Location<P>>> found(closing.size());
  for (std::size_t i = closing.size(); i-- > 0;) {
    if (auto loc = location_of_panel(scratch, closing[i])) found[i] = std::move(*loc);
    take_panel(scratch, closing[i]);
  }
  for (std::size_t i = 0; i < closing.size(); ++i)
    if (found[i]) pairs.emplace_back(closing[i], std::move(*found[i]));
  return pairs;
}

// Re-opens a hidden panel and the panels closed with it on a copy of the workspace. Returns
// whether the asked panel was placed; the copy replaces W's layout and hidden list either way.
template <class P, class Rules>
bool reopen_into(Workspace<P>& w, const P& panel, const Rules& source, bool locked) {
  const EffectiveRules<P, Rules> rules{source, locked};
  Workspace<P> c = w;
  for (const P& q : reopen_set(w, panel)) {
    Workspace<P> t = c;
    Saved<P> l = t.layout;
    if (!reopen_hidden_panel(t.hidden, l, q)) continue;
    if (auto loc = location_of_panel(l, q); loc && loc->anchor) {
      const auto* split = std::get_if<SplitPlacement>(&loc->placement);
      const bool judged = std::holds_alternative<TabPlacement<P>>(loc->placement) ||
                          (split != nullptr && split->zone == DockSide::Center);
      if (judged && !placement_allowed(loc->placement, rules(*loc->anchor))) continue;
    }
    if (new_rule_offenders(l, c.layout, source)) continue;
    erase_first_pair(t.hidden, q);
    t.layout = std::move(l);
    c = std::move(t);
  }
  w.layout = std::move(c.layout);
  w.hidden = std::move(c.hidden);
  return layout_contains_panel(w.layout, panel);
}

}  // namespace detail

// Runs a list of edits as one transaction under `rules` and `locked`.
template <class P, class Rules>
TransactionResult<P> dock_transaction(Workspace<P>& workspace, std::span<const Action<P>> edits, bool locked,
                                      const Rules& rules) {
  using R = TransactionResult<P>;
  if (auto v = validate_dock_workspace(workspace); !v) return R(std::unexpect, v.error());
  Workspace<P> w = workspace;
  std::vector<P> closed;
  std::vector<std::vector<P>> units;
  for (const Action<P>& action : edits) {
    auto closing = panels_closed_by(w.layout, action);
    if (!closing) return R(std::unexpect, closing.error());
    for (const P& c : *closing) {
      auto unit = panels_of_unit(w.layout, c, Unit::Group);
      units.push_back(unit ? std::move(*unit) : std::vector<P>{c});
    }
    auto pairs = detail::places_of(w.layout, *closing);
    const Saved<P> before = w.layout;

    bool applied = false;
    if (const auto* open = std::get_if<edit::Open<P>>(&action); open && find_pair(w.hidden, open->panel)) {
      if (detail::reopen_into(w, open->panel, rules, locked)) {
        // A re-open ends by making the asked panel the visible one.
        if (auto r = detail::apply_one(w.layout, Action<P>{edit::Activate<P>{open->panel}}, rules, locked); !r)
          return R(std::unexpect, r.error());
        applied = true;
      }
      // A panel whose remembered place is gone opens as an unplaced one would; its stale hidden
      // pair is dropped once the panel is placed.
    }
    if (!applied)
      if (auto r = detail::apply_one(w.layout, action, rules, locked); !r) return R(std::unexpect, r.error());

    for (auto& pair : pairs) {
      detail::erase_first_pair(w.hidden, pair.first);
      w.hidden.push_back(std::move(pair));
    }
    std::erase_if(w.floated, [&](const LocatedPanel<P>& x) {
      const auto loc = find_panel_location(w.layout, x.first);
      return !loc || !std::holds_alternative<InWindow>(*loc);
    });
    for (const auto& window : w.layout.floating)
      for (const auto& g : window.column.groups)
        for (const P& p : g.panels) {
          if (find_pair(w.floated, p)) continue;
          const auto was = find_panel_location(before, p);
          if (!was || std::holds_alternative<InWindow>(*was)) continue;
          if (auto loc = location_of_panel(before, p)) w.floated.emplace_back(p, std::move(*loc));
        }
    closed.insert(closed.end(), closing->begin(), closing->end());
  }

  const auto placed_refs = dock_workspace_panels(w.layout);
  const PanelSet<P> placed(placed_refs.begin(), placed_refs.end());
  std::erase_if(w.hidden, [&](const LocatedPanel<P>& x) { return placed.contains(x.first); });
  std::vector<P> still_closed;
  PanelSet<P> seen;
  for (const P& p : closed)
    if (!placed.contains(p) && seen.insert(p).second) still_closed.push_back(p);
  for (const auto& unit : units) {
    std::vector<P> together;
    PanelSet<P> once;
    for (const P& p : unit)
      if (seen.contains(p) && once.insert(p).second) together.push_back(p);
    if (together.size() < 2) continue;
    for (auto& [panel, location] : w.hidden)
      if (once.contains(panel)) location.closed_with = together;
  }
  if (auto v = validate_dock_workspace(w); !v) return R(std::unexpect, v.error());

  workspace.layout = std::move(w.layout);
  workspace.hidden = std::move(w.hidden);
  workspace.floated = std::move(w.floated);
  ++workspace.revision;
  return still_closed;
}

// One edit under the application's own rules.
template <class P>
DockResult apply_dock_edit(Workspace<P>& workspace, const Action<P>& action, bool locked) {
  auto r = dock_transaction(workspace, std::span<const Action<P>>(&action, 1), locked, BuiltInRules<P>{});
  return r ? DockResult{} : DockResult(std::unexpect, r.error());
}

// A list of edits under the application's own rules; all take effect or none.
template <class P>
DockResult apply_dock_edits(Workspace<P>& workspace, std::span<const Action<P>> actions, bool locked) {
  auto r = dock_transaction(workspace, actions, locked, BuiltInRules<P>{});
  return r ? DockResult{} : DockResult(std::unexpect, r.error());
}

// Shows or hides one panel. Hiding an unplaced panel and showing a placed one change nothing but
// the visible tab; showing an unplaced panel opens it (beside `anchor` when given) and makes it
// the visible one in one transaction.
template <class P>
DockResult set_panel_shown(Workspace<P>& workspace, const P& panel, bool show, const std::optional<P>& anchor,
                           bool locked) {
  if (auto v = validate_dock_workspace(workspace); !v) return v;
  const bool placed = workspace_contains_panel(workspace, panel);
  const auto outcome = [](const TransactionResult<P>& r) {
    return r ? DockResult{} : DockResult(std::unexpect, r.error());
  };
  if (!show) {
    if (!placed) return {};
    const Action<P> close{edit::Close<P>{panel}};
    return outcome(dock_transaction(workspace, std::span(&close, 1), locked, BuiltInRules<P>{}));
  }
  if (placed) {
    const Action<P> activate{edit::Activate<P>{panel}};
    return outcome(dock_transaction(workspace, std::span(&activate, 1), false, UnrestrictedRules<P>{}));
  }
  const Action<P> pair[2] = {Action<P>{edit::Open<P>{panel, anchor}}, Action<P>{edit::Activate<P>{panel}}};
  return outcome(dock_transaction(workspace, std::span<const Action<P>>(pair), locked, BuiltInRules<P>{}));
}

// The other panels of a panel's group whose rules allow tabbing; every other such panel when the
// panel is not placed.
template <class P>
std::vector<P> close_others_candidates(const Workspace<P>& workspace, const P& panel, const RulesTable<P>& table) {
  const auto own = find_panel_location(workspace.layout, panel);
  std::vector<P> out;
  for (const P& q : dock_workspace_panels(workspace.layout)) {
    if (q == panel) continue;
    if (const auto it = table.find(q); it != table.end() && !it->second.can_tab) continue;
    if (!own || find_panel_location(workspace.layout, q) == own) out.push_back(q);
  }
  return out;
}

}  // namespace tessaphon::behavior::dock
