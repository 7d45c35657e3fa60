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
// Every spelling a side or an axis is read from, in the order a refusal lists them.
constexpr std::array<const char*, 9> kSideNames = {"Left", "Start", "left", "End", "Right", "right", "Top", "Bottom", "Center"};
constexpr std::array<const char*, 6> kAxisNames = {"Horizontal", "X", "horizontal", "Vertical", "Y", "vertical"};

const RecordShape kWorkspaceShape{"struct Workspace", {"version", "layout", "hidden", "floated"}, 2, true};
const RecordShape kSavedShape{"struct Saved", {"root", "floating"}, 2, false};
const RecordShape kStackEntryShape{"struct StackEntry", {"panel", "open", "height"}, 3, false};
const RecordShape kGroupShape{"struct Group", {"panels", "active", "minimized", "height", "flyout_width", "flyout_offset"}, 2, false};
const RecordShape kColumnShape{"struct Column", {"groups", "width", "iconic", "iconic_width", "steps"}, 1, false};
const RecordShape kLocationShape{
    "struct Location", {"floating", "anchor", "placement", "size", "stack", "sibling", "group", "closed_with"}, 5, true};
// One element is enough: a stored file is never refused for leaving the rest off.
const RecordShape kGroupLocationShape{
    "struct GroupLocation", {"minimized", "height", "flyout_width", "flyout_offset", "column"}, 1, false};
const RecordShape kColumnLocationShape{"struct ColumnLocation", {"side", "width", "iconic", "iconic_width", "steps"}, 4, true};
const RecordShape kPlacementShape{
    "struct Placement", {"normal", "position_px", "scale", "zoom", "maximized", "fullscreen", "monitor"}, 1, false};
const RecordShape kNormalRectShape{"struct NormalRect", {"pos", "size"}, 2, false};
const RecordShape kMonitorKeyShape{"struct MonitorKey", {"name", "size_px"}, 2, false};

// At most this many nodes of one legacy window's tree are turned into groups.
constexpr std::size_t kMaxLegacyNodes = 8192;

template <class T, class F>
ReadResult<std::vector<T>> list_of(const Json& v, F&& read_one) {
  if (!v.is_array()) return wrong_kind(v, "a sequence");
  std::vector<T> out;
  out.reserve(v.size());
  for (const auto& e : v) {
    auto one = read_one(e);
    if (!one) return std::unexpected(one.error());
    out.push_back(std::move(*one));
  }
  return out;
}

ReadResult<std::vector<Panel>> panels_from_json(const Json& v) { return list_of<Panel>(v, panel_from_json); }

ReadResult<std::optional<DockEdge>> optional_edge(const Json* v) {
  if (v == nullptr) return std::optional<DockEdge>{};
  DOCK_READ(e, edge_from_json(*v));
  return std::optional(e);
}

ReadResult<DockSide> side_from_json(const Json& v) {
  DOCK_READ(s, unit_variant(v, kSideNames));
  if (s == "Start" || s == "Left" || s == "left") return DockSide::Start;
  if (s == "End" || s == "Right" || s == "right") return DockSide::End;
  if (s == "Top") return DockSide::Top;
  if (s == "Bottom") return DockSide::Bottom;
  return DockSide::Center;
}

ReadResult<dock::Axis> axis_from_json(const Json& v) {
  DOCK_READ(s, unit_variant(v, kAxisNames));
  return s == "X" || s == "Horizontal" || s == "horizontal" ? dock::Axis::X : dock::Axis::Y;
}

ReadResult<dock::SplitSize> read_split_size(const Json& v) {
  DOCK_READ(t, open_tagged(v, kSizeNames, {"Ratio", "FixedFirst", "FixedSecond"}));
  DOCK_READ(value, f32(*t.content));
  const auto kind = t.name == "Ratio"        ? dock::SplitSize::Kind::Ratio
                    : t.name == "FixedFirst" ? dock::SplitSize::Kind::FixedFirst
                                             : dock::SplitSize::Kind::FixedSecond;
  return dock::SplitSize{kind, value};
}

ReadResult<bool> optional_bool(const Record& r, std::string_view key, bool absent) {
  const Json* v = r.find(key);
  if (v == nullptr) return absent;
  return boolean(*v);
}

ReadResult<std::optional<std::uint16_t>> optional_u16(const Record& r, std::string_view key) {
  const Json* v = r.optional(key);
  if (v == nullptr) return std::optional<std::uint16_t>{};
  DOCK_READ(n, u16(*v));
  return std::optional<std::uint16_t>(n);
}

ReadResult<Group> group_from_json(const Json& v) {
  DOCK_READ(r, Record::open(v, kGroupShape));
  DOCK_READ(panels_v, r.required("panels"));
  DOCK_READ(active_v, r.required("active"));
  Group g;
  DOCK_READ(panels, panels_from_json(*panels_v));
  DOCK_READ(active, index(*active_v));
  g.panels = std::move(panels);
  g.active = active;
  DOCK_READ(minimized, optional_bool(r, "minimized", false));
  g.minimized = minimized;
  DOCK_READ(height, optional_f32(r.optional("height")));
  DOCK_READ(flyout_width, optional_f32(r.optional("flyout_width")));
  DOCK_READ(flyout_offset, optional_f32(r.optional("flyout_offset")));
  g.height = height;
  g.flyout_width = flyout_width;
  g.flyout_offset = flyout_offset;
  return g;
}

ReadResult<Column> column_from_json(const Json& v) {
  DOCK_READ(r, Record::open(v, kColumnShape));
  DOCK_READ(groups_v, r.required("groups"));
  Column c;
  DOCK_READ(groups, list_of<Group>(*groups_v, group_from_json));
  c.groups = std::move(groups);
  DOCK_READ(width, optional_f32(r.optional("width")));
  DOCK_READ(iconic_width, optional_f32(r.optional("iconic_width")));
  c.width = width;
  c.iconic_width = iconic_width;
  DOCK_READ(iconic, optional_bool(r, "iconic", false));
  c.iconic = iconic;
  DOCK_READ(steps, optional_u16(r, "steps"));
  c.steps = steps;
  return c;
}

ReadResult<dock::ColumnLocation> column_location_from_json(const Json& v) {
  DOCK_READ(r, Record::open(v, kColumnLocationShape));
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
  DOCK_READ(steps, optional_u16(r, "steps"));
  c.steps = steps;
  return c;
}

ReadResult<dock::GroupLocation> group_location_from_json(const Json& v) {
  DOCK_READ(r, Record::open(v, kGroupLocationShape));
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

ReadResult<std::array<float, 2>> float_pair(const Json& v) {
  DOCK_READ(array, exact_array(v, 2, "an array of length 2"));
  DOCK_READ(a, f32((*array)[0]));
  DOCK_READ(b, f32((*array)[1]));
  return std::array<float, 2>{a, b};
}

ReadResult<window::NormalRect> normal_rect_from_json(const Json& v) {
  DOCK_READ(r, Record::open(v, kNormalRectShape));
  DOCK_READ(pos_v, r.required("pos"));
  DOCK_READ(size_v, r.required("size"));
  DOCK_READ(pos, float_pair(*pos_v));
  DOCK_READ(size, float_pair(*size_v));
  return window::NormalRect{pos, size};
}

ReadResult<window::MonitorKey> monitor_from_json(const Json& v) {
  DOCK_READ(r, Record::open(v, kMonitorKeyShape));
  DOCK_READ(name_v, r.required("name"));
  DOCK_READ(size_v, r.required("size_px"));
  DOCK_READ(name, text(*name_v));
  DOCK_READ(array, exact_array(*size_v, 2, "an array of length 2"));
  DOCK_READ(w, u32((*array)[0]));
  DOCK_READ(h, u32((*array)[1]));
  return window::MonitorKey{std::move(name), {w, h}};
}

// The keys of one stored floating window, read before they are turned into windows.
struct FloatingKeys {
  std::optional<std::uint64_t> id;
  std::optional<Column> column;
  std::optional<Node> root;
  std::optional<std::vector<Group>> groups;
  std::optional<std::vector<Panel>> panels;
  std::uint64_t active = 0;
  std::optional<dock::Rect> rect;
  std::optional<window::Placement> native;
  bool minimized = false;
  std::optional<DockEdge> edge;
};

// Every key is read first, in the order of their names, so that a bad value is reported before
// a missing or clashing one.
ReadResult<FloatingKeys> read_floating_keys(const Json& v) {
  if (!v.is_object()) return wrong_kind(v, "a floating window");
  FloatingKeys k;
  const auto find = [&](const char* key) -> const Json* {
    const auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
  };
  if (const Json* a = find("active")) {
    DOCK_READ(n, index(*a));
    k.active = n;
  }
  if (const Json* c = find("column")) {
    DOCK_READ(column, column_from_json(*c));
    k.column = std::move(column);
  }
  if (const Json* e = find("edge"); e != nullptr && !e->is_null()) {
    DOCK_READ(edge, edge_from_json(*e));
    k.edge = edge;
  }
  if (const Json* g = find("groups")) {
    DOCK_READ(groups, list_of<Group>(*g, group_from_json));
    k.groups = std::move(groups);
  }
  if (const Json* id = find("id"); id != nullptr && !id->is_null()) {
    DOCK_READ(n, u64(*id));
    k.id = n;
  }
  if (const Json* m = find("minimized")) {
    DOCK_READ(b, boolean(*m));
    k.minimized = b;
  }
  k.native = native_from_json(find("native"));
  if (const Json* p = find("panels")) {
    DOCK_READ(panels, panels_from_json(*p));
    k.panels = std::move(panels);
  }
  if (const Json* r = find("rect")) {
    DOCK_READ(rect, rect_from_json(*r));
    k.rect = rect;
  }
  if (const Json* root = find("root")) {
    DOCK_READ(node, node_from_json(*root));
    k.root = std::move(node);
  }
  return k;
}

// The groups of one legacy subtree, depth first: a tab group as one group, each stack entry as
// a group of its own (minimized when closed), a dock's groups in order, a vertical split's
// first part before its second.
std::vector<Group> collect_groups(const Node& top) {
  std::vector<Group> groups;
  std::vector<const Node*> pending{&top};
  std::size_t visited = 0;
  while (!pending.empty() && visited < kMaxLegacyNodes) {
    const Node* node = pending.back();
    pending.pop_back();
    ++visited;
    if (const auto* split = std::get_if<dock::Split<Panel>>(&node->value)) {
      pending.push_back(&*split->second);
      pending.push_back(&*split->first);
    } else if (const auto* tabs = std::get_if<dock::Tabs<Panel>>(&node->value)) {
      groups.push_back(Group{tabs->panels, tabs->active, false, {}, {}, {}});
    } else if (const auto* stack = std::get_if<dock::Stack<Panel>>(&node->value)) {
      for (const auto& entry : stack->entries)
        groups.push_back(Group{{entry.panel}, 0, !entry.open, entry.height, {}, {}});
    } else {
      for (const auto& column : std::get<dock::Dock<Panel>>(node->value).columns)
        for (const auto& group : column.groups) groups.push_back(group);
    }
  }
  return groups;
}

// A legacy window's tree cut into windows of one column each: a horizontal split divides its
// rectangle between its parts, anything else becomes one column over its rectangle.
void flatten_floating_root(const Node& node, const dock::Rect& rect, std::vector<std::pair<Column, dock::Rect>>& out) {
  const auto* split = std::get_if<dock::Split<Panel>>(&node.value);
  if (split == nullptr || split->axis != dock::Axis::X) {
    Column column;
    column.groups = collect_groups(node);
    out.emplace_back(std::move(column), rect);
    return;
  }
  const float width = rect.max_x - rect.min_x;
  float wanted = split->size.kind == dock::SplitSize::Kind::Ratio        ? split->size.value * width
                 : split->size.kind == dock::SplitSize::Kind::FixedFirst ? split->size.value
                                                                         : width - split->size.value;
  if (!std::isfinite(wanted)) wanted = width / 2;
  // std::min keeps `wanted` when the other side is NaN.
  const float at = std::max(std::min(wanted, width - 1), 1.0F);
  flatten_floating_root(*split->first, dock::Rect{rect.min_x, rect.min_y, rect.min_x + at, rect.max_y}, out);
  flatten_floating_root(*split->second, dock::Rect{rect.min_x + at, rect.min_y, rect.max_x, rect.max_y}, out);
}

struct WindowKeys {
  std::optional<std::uint64_t> id;
  dock::Rect rect;
  Column column;
  std::optional<window::Placement> native;
  std::optional<DockEdge> edge;
};

// One stored floating window as the windows it stands for; the legacy tree form gives several.
ReadResult<std::vector<WindowKeys>> floating_windows_of(FloatingKeys k) {
  if (!k.rect) return missing("rect");
  const int forms = k.column.has_value() + k.root.has_value() + k.groups.has_value() + k.panels.has_value();
  if (forms > 1) return duplicate("column");
  if (forms == 0) return missing("column");
  std::vector<std::pair<Column, dock::Rect>> parts;
  if (k.column) {
    parts.emplace_back(std::move(*k.column), *k.rect);
  } else if (k.groups) {
    Column c;
    c.groups = std::move(*k.groups);
    parts.emplace_back(std::move(c), *k.rect);
  } else if (k.panels) {
    Column c;
    c.groups.push_back(Group{std::move(*k.panels), k.active, false, {}, {}, {}});
    parts.emplace_back(std::move(c), *k.rect);
  } else {
    flatten_floating_root(*k.root, *k.rect, parts);
    if (k.minimized)
      for (auto& [column, rect] : parts)
        for (auto& group : column.groups) group.minimized = true;
  }
  std::vector<WindowKeys> windows;
  for (auto& [column, rect] : parts) {
    if (column.groups.empty()) return invalid_length(0, "at least one group");
    windows.push_back(WindowKeys{windows.empty() ? k.id : std::nullopt, rect, std::move(column), k.native, k.edge});
  }
  return windows;
}

// Windows keep their ids unless an earlier window holds the same; the others draw fresh ones
// above the largest id given, and once those run out, the smallest id nobody holds.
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
  return list_of<dock::LocatedPanel<Panel>>(*v, [](const Json& pair) -> ReadResult<dock::LocatedPanel<Panel>> {
    DOCK_READ(array, exact_array(pair, 2, "a tuple of size 2"));
    DOCK_READ(panel, panel_from_json((*array)[0]));
    DOCK_READ(location, location_from_json((*array)[1]));
    return dock::LocatedPanel<Panel>(panel, std::move(location));
  });
}

}  // namespace

ReadResult<dock::SplitSize> split_size_from_json(const Json& v) { return read_split_size(v); }

ReadResult<window::Placement> window_placement_from_json(const Json& v) {
  DOCK_READ(r, Record::open(v, kPlacementShape));
  DOCK_READ(normal_v, r.required("normal"));
  window::Placement p;
  DOCK_READ(normal, normal_rect_from_json(*normal_v));
  p.normal = normal;
  if (const Json* px = r.optional("position_px")) {
    DOCK_READ(array, exact_array(*px, 2, "an array of length 2"));
    DOCK_READ(x, i32((*array)[0]));
    DOCK_READ(y, i32((*array)[1]));
    p.position_px = std::array<std::int32_t, 2>{x, y};
  }
  if (const Json* scale = r.find("scale")) {
    DOCK_READ(f, f32(*scale));
    p.scale = f;
  }
  if (const Json* zoom = r.find("zoom")) {
    DOCK_READ(f, f32(*zoom));
    p.zoom = f;
  }
  DOCK_READ(maximized, optional_bool(r, "maximized", false));
  DOCK_READ(fullscreen, optional_bool(r, "fullscreen", false));
  p.maximized = maximized;
  p.fullscreen = fullscreen;
  if (const Json* m = r.optional("monitor")) {
    DOCK_READ(monitor, monitor_from_json(*m));
    p.monitor = std::move(monitor);
  }
  return p;
}

std::optional<window::Placement> native_from_json(const Json* v) {
  // A native placement that cannot be read is dropped: the window then opens as before.
  if (v == nullptr || v->is_null()) return std::nullopt;
  auto p = window_placement_from_json(*v);
  if (!p) return std::nullopt;
  return behavior::sanitize_placement(*p);
}

ReadResult<dock::Rect> rect_from_json(const Json& v) {
  DOCK_READ(array, exact_array(v, 4, "an array of length 4"));
  std::array<float, 4> n{};
  for (std::size_t i = 0; i < 4; ++i) {
    DOCK_READ(f, f32((*array)[i]));
    n[i] = f;
  }
  return dock::Rect{n[0], n[1], n[0] + n[2], n[1] + n[3]};
}

ReadResult<DockEdge> edge_from_json(const Json& v) {
  DOCK_READ(name, unit_variant(v, kEdgeNames));
  return name == "Start" ? DockEdge::Start : DockEdge::End;
}

ReadResult<Panel> panel_from_json(const Json& v) {
  DOCK_READ(name, unit_variant(v, kPanelNames));
  std::size_t i = 0;
  while (name != kPanelNames[i]) ++i;
  return static_cast<Panel>(i);
}

ReadResult<DockPlacement> placement_from_json(const Json& v) {
  DOCK_READ(t, open_tagged(v, kPlacementNames, {"Split", "Edge"}));
  const Json& c = *t.content;
  if (t.name == "Split" || t.name == "Edge") {
    DOCK_READ(side, side_from_json(c));
    if (t.name == "Split") return DockPlacement{dock::SplitPlacement{side}};
    return DockPlacement{dock::EdgePlacement{side}};
  }
  if (t.name == "Tab") {
    DOCK_READ(r, Record::open(c, {"struct variant", {"before"}, 1, false}));
    dock::TabPlacement<Panel> tab;
    if (const Json* b = r.optional("before")) {
      DOCK_READ(p, panel_from_json(*b));
      tab.before = p;
    }
    return DockPlacement{tab};
  }
  if (t.name == "SplitSized") {
    DOCK_READ(r, Record::open(c, {"struct variant", {"zone", "size", "outer"}, 3, false}));
    DOCK_READ(zone_v, r.required("zone"));
    DOCK_READ(size_v, r.required("size"));
    DOCK_READ(outer_v, r.required("outer"));
    DOCK_READ(zone, side_from_json(*zone_v));
    DOCK_READ(size, read_split_size(*size_v));
    DOCK_READ(outer, read_split_size(*outer_v));
    return DockPlacement{dock::SplitSizedPlacement{zone, size, outer}};
  }
  if (t.name == "Group") {
    DOCK_READ(r, Record::open(c, {"struct variant", {"below", "height"}, 1, false}));
    DOCK_READ(below_v, r.required("below"));
    DOCK_READ(below, boolean(*below_v));
    DOCK_READ(height, optional_f32(r.optional("height")));
    return DockPlacement{dock::GroupPlacement{below, height}};
  }
  DOCK_READ(r, Record::open(c, {"struct variant", {"after"}, 1, false}));
  DOCK_READ(after_v, r.required("after"));
  DOCK_READ(after, boolean(*after_v));
  return DockPlacement{dock::ColumnPlacement{after}};
}

ReadResult<Location> location_from_json(const Json& v) {
  DOCK_READ(r, Record::open(v, kLocationShape));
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
    DOCK_READ(pair, exact_array(*s, 2, "a tuple of size 2"));
    DOCK_READ(open, boolean((*pair)[0]));
    DOCK_READ(height, optional_f32((*pair)[1].is_null() ? nullptr : &(*pair)[1]));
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

namespace {

// Reads the node at `depth` (the root is at 1). A tree deeper than validation accepts is refused
// here, before the reader descends into it, so that a hostile file cannot exhaust the stack.
ReadResult<Node> node_at_depth(const Json& v, std::size_t depth) {
  if (depth > dock::kMaxDepth)
    return Error(fmt::format("invalid value: dock tree nested deeper than {} levels", dock::kMaxDepth));
  DOCK_READ(t, open_tagged(v, kNodeNames));
  const Json& c = *t.content;
  if (t.name == "Split") {
    DOCK_READ(r, Record::open(c, {"struct variant", {"axis", "size", "first", "second"}, 4, false}));
    DOCK_READ(axis_v, r.required("axis"));
    DOCK_READ(size_v, r.required("size"));
    DOCK_READ(first_v, r.required("first"));
    DOCK_READ(second_v, r.required("second"));
    DOCK_READ(axis, axis_from_json(*axis_v));
    DOCK_READ(size, read_split_size(*size_v));
    DOCK_READ(first, node_at_depth(*first_v, depth + 1));
    DOCK_READ(second, node_at_depth(*second_v, depth + 1));
    return dock::split_node(axis, size, std::move(first), std::move(second));
  }
  if (t.name == "Tabs") {
    DOCK_READ(r, Record::open(c, {"struct variant", {"panels", "active"}, 2, false}));
    DOCK_READ(panels_v, r.required("panels"));
    DOCK_READ(active_v, r.required("active"));
    DOCK_READ(panels, panels_from_json(*panels_v));
    DOCK_READ(active, index(*active_v));
    return dock::tabs_node(std::move(panels), active);
  }
  if (t.name == "Stack") {
    DOCK_READ(r, Record::open(c, {"struct variant", {"entries"}, 1, false}));
    DOCK_READ(entries_v, r.required("entries"));
    if (!entries_v->is_array()) return wrong_kind(*entries_v, "a sequence");
    dock::Stack<Panel> stack;
    for (const auto& e : *entries_v) {
      DOCK_READ(er, Record::open(e, kStackEntryShape));
      DOCK_READ(panel_v, er.required("panel"));
      DOCK_READ(open_v, er.required("open"));
      DOCK_READ(panel, panel_from_json(*panel_v));
      DOCK_READ(open, boolean(*open_v));
      DOCK_READ(height, optional_f32(er.optional("height")));
      stack.entries.push_back({panel, open, height});
    }
    return Node{std::move(stack)};
  }
  DOCK_READ(r, Record::open(c, {"struct variant", {"side", "columns"}, 2, false}));
  DOCK_READ(side_v, r.required("side"));
  DOCK_READ(columns_v, r.required("columns"));
  DOCK_READ(side, edge_from_json(*side_v));
  DOCK_READ(columns, list_of<Column>(*columns_v, column_from_json));
  return Node{dock::Dock<Panel>{side, std::move(columns)}};
}

}  // namespace

ReadResult<Node> node_from_json(const Json& v) { return node_at_depth(v, 1); }

ReadResult<Saved> read_saved(const Json& v) {
  DOCK_READ(r, Record::open(v, kSavedShape));
  DOCK_READ(floating_v, r.required("floating"));
  DOCK_READ(stored, list_of<FloatingKeys>(*floating_v, read_floating_keys));
  std::vector<WindowKeys> keys;
  for (auto& element : stored) {
    DOCK_READ(windows, floating_windows_of(std::move(element)));
    for (auto& w : windows) keys.push_back(std::move(w));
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
  DOCK_READ(r, Record::open(v, kWorkspaceShape));
  DOCK_READ(layout_v, r.required("layout"));
  Workspace w;
  w.version = 1;
  if (const Json* version = r.optional("version")) {
    DOCK_READ(n, u32(*version));
    w.version = n;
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
