#include <cmath>

#include <nlohmann/json.hpp>

#include "tessaphon/desktop_ui/docking/dock_json.hpp"

namespace tessaphon::desktop_ui::docking {

namespace {

using dock::DockEdge;
using dock::DockSide;

Json number(float v) { return std::isfinite(v) ? Json(static_cast<double>(v)) : Json(nullptr); }
Json number_or_null(const std::optional<float>& v) { return v ? number(*v) : Json(nullptr); }

Json rect_to_json(const dock::Rect& r) {
  return Json::array({number(r.min_x), number(r.min_y), number(r.max_x - r.min_x), number(r.max_y - r.min_y)});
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

Json split_size_to_json(const dock::SplitSize& s) {
  const char* name = s.kind == dock::SplitSize::Kind::Ratio        ? "Ratio"
                     : s.kind == dock::SplitSize::Kind::FixedFirst ? "FixedFirst"
                                                                   : "FixedSecond";
  return Json{{name, number(s.value)}};
}

Json panels_to_json(const std::vector<Panel>& panels) {
  Json out = Json::array();
  for (Panel p : panels) out.push_back(panel_to_json(p));
  return out;
}

Json group_to_json(const Group& g) {
  Json out{{"panels", panels_to_json(g.panels)}, {"active", g.active}, {"minimized", g.minimized},
           {"height", number_or_null(g.height)}};
  if (g.flyout_width) out["flyout_width"] = number(*g.flyout_width);
  if (g.flyout_offset) out["flyout_offset"] = number(*g.flyout_offset);
  return out;
}

Json column_to_json(const Column& c) {
  Json groups = Json::array();
  for (const auto& g : c.groups) groups.push_back(group_to_json(g));
  Json out{{"groups", std::move(groups)}, {"width", number_or_null(c.width)}, {"iconic", c.iconic},
           {"iconic_width", number_or_null(c.iconic_width)}};
  if (c.steps) out["steps"] = *c.steps;
  return out;
}

Json column_location_to_json(const dock::ColumnLocation& c) {
  Json out{{"side", c.side ? Json(edge_name(*c.side)) : Json(nullptr)},
           {"width", number_or_null(c.width)},
           {"iconic", c.iconic},
           {"iconic_width", number_or_null(c.iconic_width)}};
  if (c.steps) out["steps"] = *c.steps;
  return out;
}

Json group_location_to_json(const dock::GroupLocation& g) {
  Json out{{"minimized", g.minimized}, {"height", number_or_null(g.height)}};
  if (g.flyout_width) out["flyout_width"] = number(*g.flyout_width);
  if (g.flyout_offset) out["flyout_offset"] = number(*g.flyout_offset);
  out["column"] = g.column ? column_location_to_json(*g.column) : Json(nullptr);
  return out;
}

Json stack_pair_to_json(const std::optional<dock::StackState>& s) {
  if (!s) return nullptr;
  return Json::array({s->open, number_or_null(s->height)});
}

Json location_pair_to_json(const dock::LocatedPanel<Panel>& pair) {
  return Json::array({panel_to_json(pair.first), location_to_json(pair.second)});
}

// A window that is one plain group and nothing else is written in the short form.
bool compact(const FloatingWindow& w) {
  const Column& c = w.column;
  if (c.groups.size() != 1 || c.width || c.iconic_width || c.steps || c.iconic || w.native || w.edge) return false;
  const Group& g = c.groups.front();
  return !g.minimized && !g.height && !g.flyout_width && !g.flyout_offset;
}

}  // namespace

Json panel_to_json(Panel panel) {
  static constexpr const char* kNames[kPanelCount] = {"canvas", "tracks", "clips", "midi", "memory", "history"};
  return kNames[static_cast<int>(panel)];
}

Json window_placement_to_json(const window::Placement& p) {
  Json monitor = nullptr;
  if (p.monitor) monitor = Json{{"name", p.monitor->name}, {"size_px", p.monitor->size_px}};
  return Json{{"normal", {{"pos", {number(p.normal.pos[0]), number(p.normal.pos[1])}},
                          {"size", {number(p.normal.size[0]), number(p.normal.size[1])}}}},
              {"position_px", p.position_px ? Json(*p.position_px) : Json(nullptr)},
              {"scale", number(p.scale)},
              {"zoom", number(p.zoom)},
              {"maximized", p.maximized},
              {"fullscreen", p.fullscreen},
              {"monitor", std::move(monitor)}};
}

Json placement_to_json(const DockPlacement& placement) {
  return std::visit(
      [](const auto& p) -> Json {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, dock::TabPlacement<Panel>>) {
          return Json{{"Tab", {{"before", p.before ? panel_to_json(*p.before) : Json(nullptr)}}}};
        } else if constexpr (std::is_same_v<T, dock::SplitPlacement>) {
          return Json{{"Split", side_name(p.zone)}};
        } else if constexpr (std::is_same_v<T, dock::SplitSizedPlacement>) {
          return Json{{"SplitSized", {{"zone", side_name(p.zone)},
                                      {"size", split_size_to_json(p.size)},
                                      {"outer", split_size_to_json(p.outer)}}}};
        } else if constexpr (std::is_same_v<T, dock::GroupPlacement>) {
          Json content{{"below", p.below}};
          if (p.height) content["height"] = number(*p.height);
          return Json{{"Group", std::move(content)}};
        } else if constexpr (std::is_same_v<T, dock::ColumnPlacement>) {
          return Json{{"Column", {{"after", p.after}}}};
        } else {
          return Json{{"Edge", side_name(p.zone)}};
        }
      },
      placement);
}

Json location_to_json(const Location& l) {
  Json out{{"floating", l.floating ? rect_to_json(*l.floating) : Json(nullptr)},
           {"anchor", l.anchor ? panel_to_json(*l.anchor) : Json(nullptr)},
           {"placement", placement_to_json(l.placement)},
           {"size", l.size ? split_size_to_json(*l.size) : Json(nullptr)},
           {"stack", stack_pair_to_json(l.stack)},
           {"sibling", panels_to_json(l.sibling)},
           {"group", l.group ? group_location_to_json(*l.group) : Json(nullptr)}};
  if (!l.closed_with.empty()) out["closed_with"] = panels_to_json(l.closed_with);
  return out;
}

Json node_to_json(const Node& node) {
  return std::visit(
      [](const auto& n) -> Json {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, dock::Split<Panel>>) {
          return Json{{"Split", {{"axis", n.axis == dock::Axis::X ? "X" : "Y"},
                                 {"size", split_size_to_json(n.size)},
                                 {"first", node_to_json(*n.first)},
                                 {"second", node_to_json(*n.second)}}}};
        } else if constexpr (std::is_same_v<T, dock::Tabs<Panel>>) {
          return Json{{"Tabs", {{"panels", panels_to_json(n.panels)}, {"active", n.active}}}};
        } else if constexpr (std::is_same_v<T, dock::Stack<Panel>>) {
          Json entries = Json::array();
          for (const auto& e : n.entries)
            entries.push_back({{"panel", panel_to_json(e.panel)}, {"open", e.open}, {"height", number_or_null(e.height)}});
          return Json{{"Stack", {{"entries", std::move(entries)}}}};
        } else {
          Json columns = Json::array();
          for (const auto& c : n.columns) columns.push_back(column_to_json(c));
          return Json{{"Dock", {{"side", edge_name(n.side)}, {"columns", std::move(columns)}}}};
        }
      },
      node.value);
}

Json floating_window_to_json(const FloatingWindow& w) {
  if (compact(w)) {
    const Group& g = w.column.groups.front();
    return Json{{"id", w.id}, {"panels", panels_to_json(g.panels)}, {"active", g.active}, {"rect", rect_to_json(w.rect)}};
  }
  Json out{{"id", w.id}, {"column", column_to_json(w.column)}, {"rect", rect_to_json(w.rect)}};
  if (w.native) out["native"] = window_placement_to_json(*w.native);
  if (w.edge) out["edge"] = edge_name(*w.edge);
  return out;
}

Json saved_to_json(const Saved& layout) {
  Json floating = Json::array();
  for (const auto& w : layout.floating) floating.push_back(floating_window_to_json(w));
  return Json{{"root", layout.root ? node_to_json(*layout.root) : Json(nullptr)}, {"floating", std::move(floating)}};
}

Json workspace_to_json(const Workspace& workspace) {
  Json hidden = Json::array();
  for (const auto& pair : workspace.hidden) hidden.push_back(location_pair_to_json(pair));
  Json out{{"version", dock::kWorkspaceVersion}, {"layout", saved_to_json(workspace.layout)}, {"hidden", std::move(hidden)}};
  if (!workspace.floated.empty()) {
    Json floated = Json::array();
    for (const auto& pair : workspace.floated) floated.push_back(location_pair_to_json(pair));
    out["floated"] = std::move(floated);
  }
  return out;
}

}  // namespace tessaphon::desktop_ui::docking
