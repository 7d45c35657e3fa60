#pragma once
// Per-panel docking permissions, where they come from, and the checks the transaction makes
// with them: the panel tests, the admission of each edit kind and the rule offenders.
#include <cstdint>
#include <unordered_map>
#include <variant>
#include <vector>

#include "tessaphon/behavior/dock/edit.hpp"

namespace tessaphon::behavior::dock {

// Eight permissions of a panel; all set unless a rules source withdraws some.
struct PanelRules {
  bool can_move = true;    // 0
  bool can_float = true;   // 1
  bool can_close = true;   // 2
  bool can_tab = true;     // 3
  bool can_split = true;   // 4
  bool can_iconic = true;  // 5
  bool can_group = true;   // 6
  bool can_tree = true;    // 7
  friend bool operator==(const PanelRules&, const PanelRules&) = default;
};

// The lock withdraws moving, floating and closing; the other permissions stay.
inline PanelRules with_lock(PanelRules rules, bool locked) {
  if (locked) rules.can_move = rules.can_float = rules.can_close = false;
  return rules;
}

inline bool move_refused(const PanelRules& r) { return !r.can_move; }
// May be neither moved, closed nor tabbed.
inline bool pinned(const PanelRules& r) { return !r.can_move && !r.can_close && !r.can_tab; }

// The application's own rules: the document view (key value 0) may not be moved, floated,
// closed or tabbed; every other panel may do anything.
template <class P>
struct BuiltInRules {
  PanelRules operator()(const P& panel) const {
    if (panel == P{}) return PanelRules{false, false, false, false, true, true, true, true};
    return PanelRules{};
  }
  static constexpr bool kNeverOffends = true;
};

template <class P>
struct UnrestrictedRules {
  PanelRules operator()(const P&) const { return PanelRules{}; }
  static constexpr bool kNeverOffends = true;
};

template <class P>
using RulesTable = std::unordered_map<P, PanelRules>;

// A rules table's record for a panel; a panel the table lacks may do anything.
template <class P>
PanelRules table_rules(const RulesTable<P>& table, const P& panel) {
  if (table.empty()) return PanelRules{};
  const auto it = table.find(panel);
  return it == table.end() ? PanelRules{} : it->second;
}

template <class P>
PanelRules table_rules_locked(bool locked, const RulesTable<P>& table, const P& panel) {
  return with_lock(table_rules(table, panel), locked);
}

// A rules table as a rules source.
template <class P>
struct TableRules {
  const RulesTable<P>& table;
  PanelRules operator()(const P& panel) const { return table_rules(table, panel); }
};

template <class R>
constexpr bool never_offends() {
  if constexpr (requires { R::kNeverOffends; }) return R::kNeverOffends;
  else return false;
}

// Whether a placement relative to an anchor with these rules is allowed.
template <class P>
bool placement_allowed(const DockPlacement<P>& placement, const PanelRules& anchor) {
  if (std::holds_alternative<SplitSizedPlacement>(placement)) return anchor.can_split;
  if (std::holds_alternative<TabPlacement<P>>(placement)) return anchor.can_tab && anchor.can_group;
  if (const auto* s = std::get_if<SplitPlacement>(&placement)) {
    if (s->zone == DockSide::Center) return anchor.can_tab && anchor.can_group;
    return anchor.can_split;
  }
  if (std::holds_alternative<GroupPlacement>(placement)) return anchor.can_group;
  return true;
}

template <class P>
bool hash_set_is_subset(const PanelSet<P>& a, const PanelSet<P>& b) {
  if (a.size() > b.size()) return false;
  for (const P& p : a)
    if (!b.contains(p)) return false;
  return true;
}

// Adds the panels of one column that sit where their rules forbid: in an iconic column without
// `can_iconic`, or all of them when several share the column and one lacks `can_group`.
template <class P, class Rules>
void collect_column_offenders(PanelSet<P>& offenders, const Rules& rules, const std::vector<P>& panels,
                              bool iconic) {
  if (iconic)
    for (const P& p : panels)
      if (!rules(p).can_iconic) offenders.insert(p);
  if (panels.size() > 1) {
    const bool any_alone = std::any_of(panels.begin(), panels.end(), [&](const P& p) { return !rules(p).can_group; });
    if (any_alone) offenders.insert(panels.begin(), panels.end());
  }
}

template <class P, class Rules>
PanelSet<P> collect_rule_offenders(const Saved<P>& layout, const Rules& rules) {
  PanelSet<P> offenders;
  if constexpr (never_offends<Rules>()) return offenders;
  const auto column_panels = [](const Column<P>& c) {
    std::vector<P> out;
    for (const auto& g : c.groups) out.insert(out.end(), g.panels.begin(), g.panels.end());
    return out;
  };
  for (const auto& w : layout.floating) collect_column_offenders(offenders, rules, column_panels(w.column), w.column.iconic);
  if (!layout.root) return offenders;
  for (const auto& [leaf, path] : dock_tree_leaves(*layout.root)) {
    if (const auto* d = std::get_if<Dock<P>>(&leaf->value)) {
      for (const auto& c : d->columns) collect_column_offenders(offenders, rules, column_panels(c), c.iconic);
      continue;
    }
    std::vector<P> panels;
    collect_panels(*leaf, panels);
    for (const P& p : panels)
      if (!rules(p).can_tree) offenders.insert(p);
    if (panels.size() > 1 &&
        std::any_of(panels.begin(), panels.end(), [&](const P& p) { return !rules(p).can_group; }))
      offenders.insert(panels.begin(), panels.end());
  }
  return offenders;
}

// True when `after` holds an offender that `before` did not.
template <class P, class Rules>
bool new_rule_offenders(const Saved<P>& after, const Saved<P>& before, const Rules& rules) {
  if constexpr (never_offends<Rules>()) return false;
  const PanelSet<P> now = collect_rule_offenders(after, rules);
  if (now.empty()) return false;
  return !hash_set_is_subset(now, collect_rule_offenders(before, rules));
}

// Whether a placed panel's dock group can take a panel being opened (by `opened_can_group`).
template <class P, class Rules>
bool dock_group_accepts(const Rules& rules, bool opened_can_group, const Saved<P>& layout, const P& panel,
                        const PanelLocation& at) {
  const PanelRules located = rules(panel);
  if (!opened_can_group) return false;
  const auto* c = std::get_if<InColumn>(&at);
  if (c == nullptr) return false;
  const Dock<P>* dock = dock_at(layout, c->path);
  if (dock == nullptr || c->column >= dock->columns.size() || dock->columns[c->column].iconic) return false;
  const Column<P>& column = dock->columns[c->column];
  if (c->group >= column.groups.size()) return false;
  if (!located.can_tab || column.groups[c->group].minimized) return false;
  return located.can_group;
}

// Whether any panel of these groups is refused a move.
template <class P, class Rules>
bool group_move_refused(const std::vector<Group<P>>& groups, const Rules& rules) {
  for (const auto& g : groups)
    for (const P& p : g.panels)
      if (!rules(p).can_move) return true;
  return false;
}

// The rules' judgement of one edit before it runs; `rules` is already the effective source.
template <class P, class Rules>
DockResult admit_edit(const Saved<P>& layout, const Action<P>& action, const Rules& rules) {
  using detail::failed;
  const auto refuse = failed(DockError::OperationNotAllowed);
  const auto floats = [&](const P& p) { return panel_is_floating(layout.floating, p); };
  const auto all = [&](const std::vector<P>& panels, bool PanelRules::*flag) {
    return std::all_of(panels.begin(), panels.end(), [&](const P& p) { return rules(p).*flag; });
  };
  return std::visit(
      [&](const auto& a) -> DockResult {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, edit::Move<P>> || std::is_same_v<A, edit::OpenAt<P>>) {
          const bool unplaced_open = std::is_same_v<A, edit::OpenAt<P>> && !layout_contains_panel(layout, a.panel);
          if (!unplaced_open && !rules(a.panel).can_move) return refuse;
          if (!placement_allowed(a.placement, rules(a.anchor))) return refuse;
          if (floats(a.anchor) && !rules(a.panel).can_float) return refuse;
          return {};
        } else if constexpr (std::is_same_v<A, edit::Open<P>>) {
          if (a.anchor && !rules(*a.anchor).can_tab) return refuse;
          return {};
        } else if constexpr (std::is_same_v<A, edit::Close<P>>) {
          return rules(a.panel).can_close ? DockResult{} : refuse;
        } else if constexpr (std::is_same_v<A, edit::Float<P>>) {
          if (layout_contains_panel(layout, a.panel) && (!rules(a.panel).can_float || !rules(a.panel).can_move))
            return refuse;
          return {};
        } else if constexpr (std::is_same_v<A, edit::MoveFloating<P>>) {
          if (!rules(a.panel).can_move) return refuse;
          auto it = layout.floating.cbegin();
          if (const auto* w = floating_window_with_panel<P>(it, layout.floating.cend(), a.panel))
            if (group_move_refused(w->column.groups, rules)) return refuse;
          return {};
        } else if constexpr (std::is_same_v<A, edit::MoveGroup<P>> || std::is_same_v<A, edit::MoveColumn<P>> ||
                             std::is_same_v<A, edit::MoveWindow<P>>) {
          const Unit unit = std::is_same_v<A, edit::MoveGroup<P>>    ? Unit::Group
                            : std::is_same_v<A, edit::MoveColumn<P>> ? Unit::Column
                                                                     : Unit::Window;
          auto panels = panels_of_unit(layout, a.panel, unit);
          if (!panels) return failed(panels.error());
          if (!all(*panels, &PanelRules::can_move)) return refuse;
          if (const auto* at = std::get_if<target::At<P>>(&a.to)) {
            if (contains(*panels, at->anchor)) return {};
            if (!placement_allowed(at->placement, rules(at->anchor))) return refuse;
            if (floats(at->anchor) && !panels->empty() && !all(*panels, &PanelRules::can_float)) return refuse;
          } else if (std::holds_alternative<target::Float>(a.to)) {
            if (!all(*panels, &PanelRules::can_float)) return refuse;
          }
          return {};
        } else if constexpr (std::is_same_v<A, edit::MovePanel<P>>) {
          const PanelRules own = rules(a.panel);
          if (!own.can_move) return refuse;
          if (std::holds_alternative<target::Float>(a.to)) return own.can_float ? DockResult{} : refuse;
          if (const auto* at = std::get_if<target::At<P>>(&a.to)) {
            if (!placement_allowed(at->placement, rules(at->anchor))) return refuse;
            if (!own.can_float && floats(at->anchor)) return refuse;
          }
          return {};
        } else if constexpr (std::is_same_v<A, edit::CloseGroup<P>> || std::is_same_v<A, edit::CloseWindow<P>>) {
          auto panels = panels_of_unit(layout, a.panel,
                                       std::is_same_v<A, edit::CloseGroup<P>> ? Unit::Group : Unit::Window);
          if (!panels) return failed(panels.error());
          return all(*panels, &PanelRules::can_close) ? DockResult{} : refuse;
        } else if constexpr (std::is_same_v<A, edit::CloseOthers<P>>) {
          auto panels = panels_of_unit(layout, a.panel, Unit::Group);
          if (!panels) return failed(panels.error());
          std::erase(*panels, a.panel);
          return all(*panels, &PanelRules::can_close) ? DockResult{} : refuse;
        } else if constexpr (std::is_same_v<A, edit::SetNative<P>>) {
          if (!a.placement) return {};
          auto panels = panels_of_unit(layout, a.panel, Unit::Window);
          if (!panels) return failed(panels.error());
          return all(*panels, &PanelRules::can_float) ? DockResult{} : refuse;
        } else {
          return {};
        }
      },
      action);
}

}  // namespace tessaphon::behavior::dock
