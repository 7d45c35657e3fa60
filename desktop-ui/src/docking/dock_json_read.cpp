#include <array>
#include <set>

#include "docking/json_fields.hpp"
#include "tessaphon/behavior/window_placement.hpp"

// Binds the value of a read or returns its error from the enclosing reader.
#define DOCK_READ(var, expr)                                      \
  auto var##_read = (expr);                                       \
  if (!var##_read) return std::unexpected(var##_read.error());    \
  auto var = std::move(*var##_read)

namespace tessaphon::desktop_ui::docking {

namespace {

using namespace json_read;
using dock::DockEdge;
using dock::DockSide;

constexpr std::array<const char*, 6> kPanelNames = {"canvas", "tracks", "clips", "midi", "memory", "history"};
constexpr std::array<const char*, 4> kNodeNames = {"Split", "Tabs", "Stack", "Dock"};
constexpr std::array<const char*, 3> kSizeNames = {"Ratio", "FixedFirst", "FixedSecond"};
constexpr std::array<const char*, 6> kPlacementNames = {"Tab", "Split", "SplitSized", "Group", "Column", "Edge"};
constexpr std::array<const char*, 2> kEdgeNames = {"Start", "End"};
constexpr std::array<const char*, 5> kSideNames = {"Start", "End", "Top", "Bottom", "Center"};

ReadResult<std::vector<Panel>> panels_from_json(const Json& v) {
  if (!v.is_array()) return wrong_kind(v, "a sequence of panels");
  std::vector<Panel> out;
  out.reserve(v.size());
  for (const auto& e : v) {
    DOCK_READ(p, panel_from_json(e));
    out.push_back(p);
  }
  return out;
}

ReadResult<dock::Rect> rect_from_json(const Json& v) {
  if (!v.is_array() || v.size() != 4) return wrong_kind(v, "a rectangle of four numbers");
  std::array<float, 4> n{};
  for (std::size_t i = 0; i < 4; ++i) {
    DOCK_READ(f, f32(v[i]));
    n[i] = f;
  }
  return dock::Rect{n[0], n[1], n[0] + n[2], n[1] + n[3]};
}

ReadResult<DockEdge> edge_from_json(const Json& v) {
  if (!v.is_string()) return wrong_kind(v, "a dock edge");
  const auto& s = v.get_ref<const std::string&>();
  if (s == "Start") return DockEdge::Start;
  if (s == "End") return DockEdge::End;
  return unknown_variant(s, kEdgeNames);
}

ReadResult<std::optional<DockEdge>> optional_edge(const Json* v) {
  if (v == nullptr) return std::optional<DockEdge>{};
  DOCK_READ(e, edge_from_json(*v));
  return std::optional(e);
}

ReadResult<DockSide> side_from_json(const Json& v) {
  if (!v.is_string()) return wrong_kind(v, "a dock side");
  const auto& s = v.get_ref<const std::string&>();
  if (s == "Start" || s == "Left" || s == "left") return DockSide::Start;
  if (s == "End" || s == "Right" || s == "right") return DockSide::End;
  if (s == "Top") return DockSide::Top;
  if (s == "Bottom") return DockSide::Bottom;
  if (s == "Center") return DockSide::Center;
  return unknown_variant(s, kSideNames);
}

ReadResult<dock::Axis> axis_from_json(const Json& v) {
  if (!v.is_string()) return wrong_kind(v, "an axis");
  const auto& s = v.get_ref<const std::string&>();
  if (s == "X" || s == "Horizontal" || s == "horizontal") return dock::Axis::X;
  if (s == "Y" || s == "Vertical" || s == "vertical") return dock::Axis::Y;
  constexpr std::array<const char*, 2> kAxes = {"X", "Y"};
  return unknown_variant(s, kAxes);
}

ReadResult<dock::SplitSize> read_split_size(const Json& v) {
  DOCK_READ(t, open_tagged(v, kSizeNames));
  DOCK_READ(value, f32(*t.content));
  const auto kind = t.name == "Ratio"        ? dock::SplitSize::Kind::Ratio
                    : t.name == "FixedFirst" ? dock::SplitSize::Kind::FixedFirst
                                             : dock::SplitSize::Kind::FixedSecond;
  return dock::SplitSize{kind, value};
}

ReadResult<Group> group_from_json(const Json& v) {
  DOCK_READ(r, Record::open(v, "struct Group", {"panels", "active", "minimized", "height", "flyout_width", "flyout_offset"}));
  DOCK_READ(panels_v, r.required("panels"));
  DOCK_READ(active_v, r.required("active"));
  Group g;
  DOCK_READ(panels, panels_from_json(*panels_v));
  DOCK_READ(active, u64(*active_v));
  g.panels = std::move(panels);
  g.active = active;
  if (const Json* m = r.optional("minimized")) {
    DOCK_READ(b, boolean(*m));
    g.minimized = b;
  }
  DOCK_READ(height, optional_f32(r.optional("height")));
  DOCK_READ(flyout_width, optional_f32(r.optional("flyout_width")));
  DOCK_READ(flyout_offset, optional_f32(r.optional("flyout_offset")));
  g.height = height;
  g.flyout_width = flyout_width;
  g.flyout_offset = flyout_offset;
  return g;
}

ReadResult<Column> column_from_json(const Json& v) {
  DOCK_READ(r, Record::open(v, "struct Column", {"groups", "width", "iconic", "iconic_width", "steps"}));
  DOCK_READ(groups_v, r.required("groups"));
  if (!groups_v->is_array()) return wrong_kind(*groups_v, "a sequence of groups");
  Column c;
  for (const auto& g : *groups_v) {
    DOCK_READ(group, group_from_json(g));
    c.groups.push_back(std::move(group));
  }
  DOCK_READ(width, optional_f32(r.optional("width")));
  DOCK_READ(iconic_width, optional_f32(r.optional("iconic_width")));
  c.width = width;
  c.iconic_width = iconic_width;
  if (const Json* i = r.optional("iconic")) {
    DOCK_READ(b, boolean(*i));
    c.iconic = b;
  }
  if (const Json* s = r.optional("steps")) {
    DOCK_READ(steps, u16(*s));
    c.steps = steps;
  }
  return c;
}

ReadResult<dock::ColumnLocation> column_location_from_json(const Json& v) {
  DOCK_READ(r, Record::open(v, "struct ColumnLocation", {"side", "width", "iconic", "iconic_width", "steps"}));
  dock::ColumnLocation c;
  DOCK_READ(iconic_v, r.required("iconic"));
  DOCK_READ(iconic, boolean(*iconic_v));
  c.iconic = iconic;
  DOCK_READ(side, optional_edge(r.optional("side")));
  DOCK_READ(width, optional_f32(r.optional("width")));
  DOCK_READ(iconic_width, optional_f32(r.optional("iconic_width")));
  c.side = side;
  c.width = width;
  c.iconic_width = iconic_width;
  if (const Json* s = r.optional("steps")) {
    DOCK_READ(steps, u16(*s));
    c.steps = steps;
  }
  return c;
}

ReadResult<dock::GroupLocation> group_location_from_json(const Json& v) {
  DOCK_READ(r, Record::open(v, "struct GroupLocation", {"minimized", "height", "flyout_width", "flyout_offset", "column"}));
  dock::GroupLocation g;
  DOCK_READ(minimized_v, r.required("minimized"));
  DOCK_READ(minimized, boolean(*minimized_v));
  g.minimized = minimized;
  DOCK_READ(height, optional_f32(r.optional("height")));
  DOCK_READ(flyout_width, optional_f32(r.optional("flyout_width")));
  DOCK_READ(flyout_offset, optional_f32(r.optional("flyout_offset")));
  g.height = height;
  g.flyout_width = flyout_width;
  g.flyout_offset = flyout_offset;
  if (const Json* c = r.optional("column")) {
    DOCK_READ(column, column_location_from_json(*c));
    g.column = column;
  }
  return g;
}

struct WindowKeys {
  std::optional<std::uint64_t> id;
  dock::Rect rect;
  Column column;
  std::optional<window::Placement> native;
  std::optional<DockEdge> edge;
};

ReadResult<WindowKeys> read_floating_window_object(const Json& v) {
  if (!v.is_object()) return wrong_kind(v, "a floating window");
  WindowKeys w;
  const auto find = [&](const char* key) -> const Json* {
    const auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
  };
  if (const Json* id = find("id"); id != nullptr && !id->is_null()) {
    DOCK_READ(n, u64(*id));
    w.id = n;
  }
  const Json* rect = find("rect");
  if (rect == nullptr) return missing("rect");
  DOCK_READ(r, rect_from_json(*rect));
  w.rect = r;
  const Json* column = find("column");
  const Json* panels = find("panels");
  const Json* groups = find("groups");
  const Json* root = find("root");
  const int forms = (column != nullptr) + (panels != nullptr) + (groups != nullptr) + (root != nullptr);
  if (forms > 1) return duplicate("column");
  if (forms == 0) return missing("column");
  if (root != nullptr) return Error("floating windows holding a dock tree are an old form that is no longer read");
  if (column != nullptr) {
    DOCK_READ(c, column_from_json(*column));
    w.column = std::move(c);
  } else if (groups != nullptr) {
    DOCK_READ(c, column_from_json(Json{{"groups", *groups}}));
    w.column = std::move(c);
  } else {
    DOCK_READ(ps, panels_from_json(*panels));
    std::uint64_t active = 0;
    if (const Json* a = find("active"); a != nullptr && !a->is_null()) {
      DOCK_READ(n, u64(*a));
      active = n;
    }
    w.column.groups.push_back(Group{std::move(ps), active, false, {}, {}, {}});
  }
  if (w.column.groups.empty()) return Error("found a floating window with 0 groups where at least one group was expected");
  w.native = native_from_json(find("native"));
  DOCK_READ(edge, optional_edge(find("edge") != nullptr && !find("edge")->is_null() ? find("edge") : nullptr));
  w.edge = edge;
  return w;
}

// Windows keep their ids unless an earlier window holds the same; the others draw fresh ones
// above the largest id given.
std::vector<FloatingWindow> settle_window_ids(std::vector<WindowKeys> keys) {
  std::set<std::uint64_t> given;
  std::optional<std::uint64_t> largest;
  for (const auto& k : keys)
    if (k.id) {
      given.insert(*k.id);
      largest = std::max(largest.value_or(0), *k.id);
    }
  std::uint64_t next = largest && *largest != UINT64_MAX ? *largest + 1 : 0;
  std::set<std::uint64_t> used;
  std::vector<FloatingWindow> out;
  for (auto& k : keys) {
    std::uint64_t id = 0;
    if (k.id && !used.contains(*k.id)) {
      id = *k.id;
    } else {
      while (given.contains(next) || used.contains(next)) ++next;
      id = next++;
    }
    used.insert(id);
    out.push_back(FloatingWindow{id, std::move(k.column), k.rect, std::move(k.native), k.edge});
  }
  return out;
}

ReadResult<std::vector<dock::LocatedPanel<Panel>>> pairs_from_json(const Json* v) {
  std::vector<dock::LocatedPanel<Panel>> out;
  if (v == nullptr) return out;
  if (!v->is_array()) return wrong_kind(*v, "a sequence of panel locations");
  for (const auto& pair : *v) {
    if (!pair.is_array() || pair.size() != 2) return wrong_kind(pair, "a pair of a panel and its location");
    DOCK_READ(panel, panel_from_json(pair[0]));
    DOCK_READ(location, location_from_json(pair[1]));
    out.emplace_back(panel, std::move(location));
  }
  return out;
}

}  // namespace

ReadResult<dock::SplitSize> split_size_from_json(const Json& v) { return read_split_size(v); }

ReadResult<window::Placement> window_placement_from_json(const Json& v) {
  if (!v.is_object()) return wrong_kind(v, "a window placement");
  try {
    window::Placement p;
    const Json& normal = v.at("normal");
    p.normal.pos = {normal.at("pos").at(0).get<float>(), normal.at("pos").at(1).get<float>()};
    p.normal.size = {normal.at("size").at(0).get<float>(), normal.at("size").at(1).get<float>()};
    if (const auto it = v.find("position_px"); it != v.end() && !it->is_null())
      p.position_px = std::array<std::int32_t, 2>{it->at(0).get<std::int32_t>(), it->at(1).get<std::int32_t>()};
    p.scale = v.value("scale", 1.0F);
    p.zoom = v.value("zoom", 1.0F);
    p.maximized = v.value("maximized", false);
    p.fullscreen = v.value("fullscreen", false);
    if (const auto it = v.find("monitor"); it != v.end() && !it->is_null())
      p.monitor = window::MonitorKey{it->at("name").get<std::string>(),
                                     {it->at("size_px").at(0).get<std::uint32_t>(), it->at("size_px").at(1).get<std::uint32_t>()}};
    return p;
  } catch (const nlohmann::json::exception&) {
    return Error("the window placement is not readable: it needs \"normal\" with \"pos\" and \"size\" pairs");
  }
}

std::optional<window::Placement> native_from_json(const Json* v) {
  // A native placement that cannot be read is dropped: the window then opens as before.
  if (v == nullptr || v->is_null()) return std::nullopt;
  auto p = window_placement_from_json(*v);
  if (!p) return std::nullopt;
  return behavior::sanitize_placement(*p);
}

ReadResult<Panel> panel_from_json(const Json& v) {
  if (!v.is_string()) return wrong_kind(v, "a panel name");
  const auto& s = v.get_ref<const std::string&>();
  for (std::size_t i = 0; i < kPanelNames.size(); ++i)
    if (s == kPanelNames[i]) return static_cast<Panel>(i);
  return unknown_variant(s, kPanelNames);
}

ReadResult<DockPlacement> placement_from_json(const Json& v) {
  DOCK_READ(t, open_tagged(v, kPlacementNames));
  const Json& c = *t.content;
  if (t.name == "Split" || t.name == "Edge") {
    DOCK_READ(side, side_from_json(c));
    if (t.name == "Split") return DockPlacement{dock::SplitPlacement{side}};
    return DockPlacement{dock::EdgePlacement{side}};
  }
  if (t.name == "Tab") {
    DOCK_READ(r, Record::open(c, "struct variant Tab", {"before"}));
    dock::TabPlacement<Panel> tab;
    if (const Json* b = r.optional("before")) {
      DOCK_READ(p, panel_from_json(*b));
      tab.before = p;
    }
    return DockPlacement{tab};
  }
  if (t.name == "SplitSized") {
    DOCK_READ(r, Record::open(c, "struct variant SplitSized", {"zone", "size", "outer"}));
    DOCK_READ(zone_v, r.required("zone"));
    DOCK_READ(size_v, r.required("size"));
    DOCK_READ(outer_v, r.required("outer"));
    DOCK_READ(zone, side_from_json(*zone_v));
    DOCK_READ(size, read_split_size(*size_v));
    DOCK_READ(outer, read_split_size(*outer_v));
    return DockPlacement{dock::SplitSizedPlacement{zone, size, outer}};
  }
  if (t.name == "Group") {
    DOCK_READ(r, Record::open(c, "struct variant Group", {"below", "height"}));
    DOCK_READ(below_v, r.required("below"));
    DOCK_READ(below, boolean(*below_v));
    DOCK_READ(height, optional_f32(r.optional("height")));
    return DockPlacement{dock::GroupPlacement{below, height}};
  }
  DOCK_READ(r, Record::open(c, "struct variant Column", {"after"}));
  DOCK_READ(after_v, r.required("after"));
  DOCK_READ(after, boolean(*after_v));
  return DockPlacement{dock::ColumnPlacement{after}};
}

ReadResult<Location> location_from_json(const Json& v) {
  DOCK_READ(r, Record::open(v, "struct Location",
                            {"floating", "anchor", "placement", "size", "stack", "sibling", "group", "closed_with"}));
  Location l;
  DOCK_READ(placement_v, r.required("placement"));
  DOCK_READ(placement, placement_from_json(*placement_v));
  l.placement = std::move(placement);
  if (const Json* f = r.optional("floating")) {
    DOCK_READ(rect, rect_from_json(*f));
    l.floating = rect;
  }
  if (const Json* a = r.optional("anchor")) {
    DOCK_READ(p, panel_from_json(*a));
    l.anchor = p;
  }
  if (const Json* s = r.optional("size")) {
    DOCK_READ(size, read_split_size(*s));
    l.size = size;
  }
  if (const Json* s = r.optional("stack")) {
    if (!s->is_array() || s->size() != 2) return wrong_kind(*s, "a pair of the open flag and a height");
    DOCK_READ(open, boolean((*s)[0]));
    DOCK_READ(height, optional_f32((*s)[1].is_null() ? nullptr : &(*s)[1]));
    l.stack = dock::StackState{open, height};
  }
  if (const Json* s = r.optional("sibling")) {
    DOCK_READ(panels, panels_from_json(*s));
    l.sibling = std::move(panels);
  }
  if (const Json* g = r.optional("group")) {
    DOCK_READ(group, group_location_from_json(*g));
    l.group = std::move(group);
  }
  if (const Json* c = r.optional("closed_with")) {
    DOCK_READ(panels, panels_from_json(*c));
    l.closed_with = std::move(panels);
  }
  return l;
}

ReadResult<Node> node_from_json(const Json& v) {
  DOCK_READ(t, open_tagged(v, kNodeNames));
  const Json& c = *t.content;
  if (t.name == "Split") {
    DOCK_READ(r, Record::open(c, "struct variant Split", {"axis", "size", "first", "second"}));
    DOCK_READ(axis_v, r.required("axis"));
    DOCK_READ(size_v, r.required("size"));
    DOCK_READ(first_v, r.required("first"));
    DOCK_READ(second_v, r.required("second"));
    DOCK_READ(axis, axis_from_json(*axis_v));
    DOCK_READ(size, read_split_size(*size_v));
    DOCK_READ(first, node_from_json(*first_v));
    DOCK_READ(second, node_from_json(*second_v));
    return dock::split_node(axis, size, std::move(first), std::move(second));
  }
  if (t.name == "Tabs") {
    DOCK_READ(r, Record::open(c, "struct variant Tabs", {"panels", "active"}));
    DOCK_READ(panels_v, r.required("panels"));
    DOCK_READ(active_v, r.required("active"));
    DOCK_READ(panels, panels_from_json(*panels_v));
    DOCK_READ(active, u64(*active_v));
    return dock::tabs_node(std::move(panels), active);
  }
  if (t.name == "Stack") {
    DOCK_READ(r, Record::open(c, "struct variant Stack", {"entries"}));
    DOCK_READ(entries_v, r.required("entries"));
    if (!entries_v->is_array()) return wrong_kind(*entries_v, "a sequence of stack entries");
    dock::Stack<Panel> stack;
    for (const auto& e : *entries_v) {
      DOCK_READ(er, Record::open(e, "struct StackEntry", {"panel", "open", "height"}));
      DOCK_READ(panel_v, er.required("panel"));
      DOCK_READ(open_v, er.required("open"));
      DOCK_READ(panel, panel_from_json(*panel_v));
      DOCK_READ(open, boolean(*open_v));
      DOCK_READ(height, optional_f32(er.optional("height")));
      stack.entries.push_back({panel, open, height});
    }
    return Node{std::move(stack)};
  }
  DOCK_READ(r, Record::open(c, "struct variant Dock", {"side", "columns"}));
  DOCK_READ(side_v, r.required("side"));
  DOCK_READ(columns_v, r.required("columns"));
  DOCK_READ(side, edge_from_json(*side_v));
  if (!columns_v->is_array()) return wrong_kind(*columns_v, "a sequence of columns");
  dock::Dock<Panel> d{side, {}};
  for (const auto& col : *columns_v) {
    DOCK_READ(column, column_from_json(col));
    d.columns.push_back(std::move(column));
  }
  return Node{std::move(d)};
}

ReadResult<Saved> read_saved(const Json& v) {
  DOCK_READ(r, Record::open(v, "struct Saved", {"root", "floating"}));
  DOCK_READ(floating_v, r.required("floating"));
  if (!floating_v->is_array()) return wrong_kind(*floating_v, "a sequence of floating windows");
  std::vector<WindowKeys> keys;
  for (const auto& w : *floating_v) {
    DOCK_READ(k, read_floating_window_object(w));
    keys.push_back(std::move(k));
  }
  Saved layout;
  if (const Json* root = r.optional("root")) {
    DOCK_READ(node, node_from_json(*root));
    layout.root = std::move(node);
  }
  layout.floating = settle_window_ids(std::move(keys));
  layout.next_window_id = dock::next_window_id_for(layout.floating);
  return layout;
}

ReadResult<Workspace> read_workspace(const Json& v) {
  DOCK_READ(r, Record::open(v, "struct Workspace", {"version", "layout", "hidden", "floated"}));
  DOCK_READ(layout_v, r.required("layout"));
  Workspace w;
  w.version = 1;
  if (const Json* version = r.optional("version")) {
    DOCK_READ(n, u64(*version));
    w.version = n > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(n);
  }
  DOCK_READ(layout, read_saved(*layout_v));
  DOCK_READ(hidden, pairs_from_json(r.optional("hidden")));
  DOCK_READ(floated, pairs_from_json(r.optional("floated")));
  w.layout = std::move(layout);
  w.hidden = std::move(hidden);
  w.floated = std::move(floated);
  return w;
}

}  // namespace tessaphon::desktop_ui::docking
