#include <cmath>

#include <nlohmann/json.hpp>

#include "tessaphon/desktop_ui/docking/dock_json.hpp"

namespace tessaphon::desktop_ui::docking {

namespace {

using dock::DockEdge;
using dock::DockSide;

WrittenJson number(float v) { return std::isfinite(v) ? WrittenJson(static_cast<double>(v)) : WrittenJson(nullptr); }
WrittenJson number_or_null(const std::optional<float>& v) { return v ? number(*v) : WrittenJson(nullptr); }

WrittenJson rect_to_json(const dock::Rect& r) {
  return WrittenJson::array({number(r.min_x), number(r.min_y), number(r.max_x - r.min_x), number(r.max_y - r.min_y)});
}

const char* edge_name(DockEdge e) { return e == DockEdge::Start ? "Start" : "End"; }

const char* side_name(DockSide s) {
  switch (s) {
    case DockSide::Start: return "Start";
    case DockSide::End: return "End";
    case DockSide::Top: return "Top";
    case DockSide::Bottom: return "Bottom";
    case DockSide::Center: return "Center";
  }
  return "Center";
}

WrittenJson split_size_to_json(const dock::SplitSize& s) {
  const char* name = s.kind == dock::SplitSize::Kind::Ratio        ? "Ratio"
                     : s.kind == dock::SplitSize::Kind::FixedFirst ? "FixedFirst"
                                                                   : "FixedSecond";
  return WrittenJson{{name, number(s.value)}};
}

WrittenJson panels_to_json(const std::vector<Panel>& panels) {
  WrittenJson out = WrittenJson::array();
  for (Panel p : panels) out.push_back(panel_to_json(p));
  return out;
}

}  // namespace

WrittenJson group_to_json(const Group& g) {
  WrittenJson out{{"panels", panels_to_json(g.panels)}, {"active", g.active}, {"minimized", g.minimized},
           {"height", number_or_null(g.height)}};
  if (g.flyout_width) out["flyout_width"] = number(*g.flyout_width);
  if (g.flyout_offset) out["flyout_offset"] = number(*g.flyout_offset);
  return out;
}

WrittenJson column_to_json(const Column& c) {
  WrittenJson groups = WrittenJson::array();
  for (const auto& g : c.groups) groups.push_back(group_to_json(g));
  WrittenJson out{{"groups", std::move(groups)}, {"width", number_or_null(c.width)}, {"iconic", c.iconic},
           {"iconic_width", number_or_null(c.iconic_width)}};
  if (c.steps) out["steps"] = *c.steps;
  return out;
}

WrittenJson column_location_to_json(const dock::ColumnLocation& c) {
  WrittenJson out{{"side", c.side ? WrittenJson(edge_name(*c.side)) : WrittenJson(nullptr)},
           {"width", number_or_null(c.width)},
           {"iconic", c.iconic},
           {"iconic_width", number_or_null(c.iconic_width)}};
  if (c.steps) out["steps"] = *c.steps;
  return out;
}

WrittenJson group_location_to_json(const dock::GroupLocation& g) {
  WrittenJson out{{"minimized", g.minimized}, {"height", number_or_null(g.height)}};
  if (g.flyout_width) out["flyout_width"] = number(*g.flyout_width);
  if (g.flyout_offset) out["flyout_offset"] = number(*g.flyout_offset);
  out["column"] = g.column ? column_location_to_json(*g.column) : WrittenJson(nullptr);
  return out;
}

namespace {

WrittenJson stack_pair_to_json(const std::optional<dock::StackState>& s) {
  if (!s) return nullptr;
  return WrittenJson::array({s->open, number_or_null(s->height)});
}

WrittenJson location_pair_to_json(const dock::LocatedPanel<Panel>& pair) {
  return WrittenJson::array({panel_to_json(pair.first), location_to_json(pair.second)});
}

// A window that is one plain group and nothing else is written in the short form.
bool compact(const FloatingWindow& w) {
  const Column& c = w.column;
  if (c.groups.size() != 1 || c.width || c.iconic_width || c.steps || c.iconic || w.native || w.edge) return false;
  const Group& g = c.groups.front();
  return !g.minimized && !g.height && !g.flyout_width && !g.flyout_offset;
}

}  // namespace

WrittenJson panel_to_json(Panel panel) {
  static constexpr const char* kNames[kPanelCount] = {"canvas", "tracks", "clips", "midi", "memory", "history"};
  return kNames[static_cast<int>(panel)];
}

WrittenJson window_placement_to_json(const window::Placement& p) {
  WrittenJson monitor = nullptr;
  if (p.monitor) monitor = WrittenJson{{"name", p.monitor->name}, {"size_px", p.monitor->size_px}};
  return WrittenJson{{"normal", {{"pos", {number(p.normal.pos[0]), number(p.normal.pos[1])}},
                          {"size", {number(p.normal.size[0]), number(p.normal.size[1])}}}},
              {"position_px", p.position_px ? WrittenJson(*p.position_px) : WrittenJson(nullptr)},
              {"scale", number(p.scale)},
              {"zoom", number(p.zoom)},
              {"maximized", p.maximized},
              {"fullscreen", p.fullscreen},
              {"monitor", std::move(monitor)}};
}

WrittenJson placement_to_json(const DockPlacement& placement) {
  return std::visit(
      [](const auto& p) -> WrittenJson {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, dock::TabPlacement<Panel>>) {
          return WrittenJson{{"Tab", {{"before", p.before ? panel_to_json(*p.before) : WrittenJson(nullptr)}}}};
        } else if constexpr (std::is_same_v<T, dock::SplitPlacement>) {
          return WrittenJson{{"Split", side_name(p.zone)}};
        } else if constexpr (std::is_same_v<T, dock::SplitSizedPlacement>) {
          return WrittenJson{{"SplitSized", {{"zone", side_name(p.zone)},
                                      {"size", split_size_to_json(p.size)},
                                      {"outer", split_size_to_json(p.outer)}}}};
        } else if constexpr (std::is_same_v<T, dock::GroupPlacement>) {
          WrittenJson content{{"below", p.below}};
          if (p.height) content["height"] = number(*p.height);
          return WrittenJson{{"Group", std::move(content)}};
        } else if constexpr (std::is_same_v<T, dock::ColumnPlacement>) {
          return WrittenJson{{"Column", {{"after", p.after}}}};
        } else {
          return WrittenJson{{"Edge", side_name(p.zone)}};
        }
      },
      placement);
}

WrittenJson location_to_json(const Location& l) {
  WrittenJson out{{"floating", l.floating ? rect_to_json(*l.floating) : WrittenJson(nullptr)},
           {"anchor", l.anchor ? panel_to_json(*l.anchor) : WrittenJson(nullptr)},
           {"placement", placement_to_json(l.placement)},
           {"size", l.size ? split_size_to_json(*l.size) : WrittenJson(nullptr)},
           {"stack", stack_pair_to_json(l.stack)},
           {"sibling", panels_to_json(l.sibling)},
           {"group", l.group ? group_location_to_json(*l.group) : WrittenJson(nullptr)}};
  if (!l.closed_with.empty()) out["closed_with"] = panels_to_json(l.closed_with);
  return out;
}

WrittenJson node_to_json(const Node& node) {
  return std::visit(
      [](const auto& n) -> WrittenJson {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, dock::Split<Panel>>) {
          return WrittenJson{{"Split", {{"axis", n.axis == dock::Axis::X ? "X" : "Y"},
                                 {"size", split_size_to_json(n.size)},
                                 {"first", node_to_json(*n.first)},
                                 {"second", node_to_json(*n.second)}}}};
        } else if constexpr (std::is_same_v<T, dock::Tabs<Panel>>) {
          return WrittenJson{{"Tabs", {{"panels", panels_to_json(n.panels)}, {"active", n.active}}}};
        } else if constexpr (std::is_same_v<T, dock::Stack<Panel>>) {
          WrittenJson entries = WrittenJson::array();
          for (const auto& e : n.entries)
            entries.push_back({{"panel", panel_to_json(e.panel)}, {"open", e.open}, {"height", number_or_null(e.height)}});
          return WrittenJson{{"Stack", {{"entries", std::move(entries)}}}};
        } else {
          WrittenJson columns = WrittenJson::array();
          for (const auto& c : n.columns) columns.push_back(column_to_json(c));
          return WrittenJson{{"Dock", {{"side", edge_name(n.side)}, {"columns", std::move(columns)}}}};
        }
      },
      node.value);
}

WrittenJson floating_window_to_json(const FloatingWindow& w) {
  if (compact(w)) {
    const Group& g = w.column.groups.front();
    return WrittenJson{{"id", w.id}, {"panels", panels_to_json(g.panels)}, {"active", g.active}, {"rect", rect_to_json(w.rect)}};
  }
  WrittenJson out{{"id", w.id}, {"column", column_to_json(w.column)}, {"rect", rect_to_json(w.rect)}};
  if (w.native) out["native"] = window_placement_to_json(*w.native);
  if (w.edge) out["edge"] = edge_name(*w.edge);
  return out;
}

WrittenJson saved_to_json(const Saved& layout) {
  WrittenJson floating = WrittenJson::array();
  for (const auto& w : layout.floating) floating.push_back(floating_window_to_json(w));
  return WrittenJson{{"root", layout.root ? node_to_json(*layout.root) : WrittenJson(nullptr)}, {"floating", std::move(floating)}};
}

WrittenJson workspace_to_json(const Workspace& workspace) {
  WrittenJson hidden = WrittenJson::array();
  for (const auto& pair : workspace.hidden) hidden.push_back(location_pair_to_json(pair));
  WrittenJson out{{"version", dock::kWorkspaceVersion}, {"layout", saved_to_json(workspace.layout)}, {"hidden", std::move(hidden)}};
  if (!workspace.floated.empty()) {
    WrittenJson floated = WrittenJson::array();
    for (const auto& pair : workspace.floated) floated.push_back(location_pair_to_json(pair));
    out["floated"] = std::move(floated);
  }
  return out;
}

}  // namespace tessaphon::desktop_ui::docking
