#include <array>

#include "docking/json_fields.hpp"

#define DOCK_ACTION_READ(var, expr)                                \
  auto var##_read = (expr);                                        \
  if (!var##_read) return std::unexpected(var##_read.error());     \
  auto var = std::move(*var##_read)

namespace tessaphon::desktop_ui::docking {

namespace {

using namespace json_read;
namespace edit = dock::edit;

constexpr std::array<const char*, 27> kActionNames = {
    "Move", "Float", "Close", "Activate", "Open", "OpenAt", "MoveFloating", "ResizeSplit", "SetStackOpen",
    "ResizeStack", "MoveGroup", "StepGroup", "MoveColumn", "MoveWindow", "CloseGroup", "CloseWindow",
    "CloseOthers", "SetMinimized", "SetIconic", "ResizeColumn", "SetColumnSteps", "ResizeGroup",
    "ResizeFlyoutWidth", "MoveFlyoutTop", "ResizeIconic", "SetNative", "MovePanel"};
constexpr std::array<const char*, 3> kTargetNames = {"At", "NewDock", "Float"};

// The fields of one edit's content, read on demand.
struct Content {
  const Json& object;
  const Json* find(const char* key) const {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
  }
  const Json* optional(const char* key) const {
    const Json* v = find(key);
    return v == nullptr || v->is_null() ? nullptr : v;
  }
  ReadResult<const Json*> required(const char* key) const {
    const Json* v = find(key);
    if (v == nullptr) return missing(key);
    return v;
  }
  ReadResult<Panel> panel(const char* key = "panel") const {
    DOCK_ACTION_READ(v, required(key));
    return panel_from_json(*v);
  }
  ReadResult<bool> flag(const char* key) const {
    DOCK_ACTION_READ(v, required(key));
    return boolean(*v);
  }
  ReadResult<std::optional<float>> maybe_number(const char* key) const { return optional_f32(optional(key)); }
  ReadResult<dock::Rect> rect() const {
    DOCK_ACTION_READ(v, required("rect"));
    if (!v->is_array() || v->size() != 4) return wrong_kind(*v, "a rectangle of four numbers");
    std::array<float, 4> n{};
    for (std::size_t i = 0; i < 4; ++i) {
      DOCK_ACTION_READ(f, f32((*v)[i]));
      n[i] = f;
    }
    return dock::Rect{n[0], n[1], n[0] + n[2], n[1] + n[3]};
  }
  ReadResult<std::optional<dock::DockEdge>> edge(const char* key) const {
    const Json* v = optional(key);
    if (v == nullptr) return std::optional<dock::DockEdge>{};
    if (v->is_string() && v->get<std::string>() == "Start") return std::optional(dock::DockEdge::Start);
    if (v->is_string() && v->get<std::string>() == "End") return std::optional(dock::DockEdge::End);
    if (!v->is_string()) return wrong_kind(*v, "a dock edge");
    constexpr std::array<const char*, 2> kEdges = {"Start", "End"};
    return unknown_variant(v->get<std::string>(), kEdges);
  }
  ReadResult<DockPlacement> placement() const {
    DOCK_ACTION_READ(v, required("placement"));
    return placement_from_json(*v);
  }
  ReadResult<Target> target() const;
};

ReadResult<Target> target_from_json(const Json& v) {
  DOCK_ACTION_READ(t, open_tagged(v, kTargetNames));
  if (!t.content->is_object()) return wrong_kind(*t.content, "the fields of a target");
  const Content c{*t.content};
  if (t.name == "At") {
    DOCK_ACTION_READ(anchor, c.panel("anchor"));
    DOCK_ACTION_READ(placement, c.placement());
    return Target{dock::target::At<Panel>{anchor, std::move(placement)}};
  }
  if (t.name == "NewDock") {
    DOCK_ACTION_READ(side, c.required("side"));
    DOCK_ACTION_READ(edge, c.edge("side"));
    if (!edge) return wrong_kind(*side, "a dock edge");
    return Target{dock::target::NewDock{*edge}};
  }
  DOCK_ACTION_READ(rect, c.rect());
  DOCK_ACTION_READ(edge, c.edge("edge"));
  return Target{dock::target::Float{rect, edge}};
}

ReadResult<Target> Content::target() const {
  DOCK_ACTION_READ(v, required("to"));
  return target_from_json(*v);
}

ReadResult<Action> read_content(const std::string& name, const Content& c) {
  const auto panel_only = [&](auto make) -> ReadResult<Action> {
    DOCK_ACTION_READ(p, c.panel());
    return Action{make(p)};
  };
  if (name == "Move" || name == "OpenAt") {
    DOCK_ACTION_READ(p, c.panel());
    DOCK_ACTION_READ(anchor, c.panel("anchor"));
    DOCK_ACTION_READ(placement, c.placement());
    if (name == "Move") return Action{edit::Move<Panel>{p, anchor, std::move(placement)}};
    return Action{edit::OpenAt<Panel>{p, anchor, std::move(placement)}};
  }
  if (name == "Float") {
    DOCK_ACTION_READ(p, c.panel());
    DOCK_ACTION_READ(rect, c.rect());
    return Action{edit::Float<Panel>{p, rect}};
  }
  if (name == "Close") return panel_only([](Panel p) { return edit::Close<Panel>{p}; });
  if (name == "Activate") return panel_only([](Panel p) { return edit::Activate<Panel>{p}; });
  if (name == "CloseGroup") return panel_only([](Panel p) { return edit::CloseGroup<Panel>{p}; });
  if (name == "CloseWindow") return panel_only([](Panel p) { return edit::CloseWindow<Panel>{p}; });
  if (name == "CloseOthers") return panel_only([](Panel p) { return edit::CloseOthers<Panel>{p}; });
  if (name == "Open") {
    DOCK_ACTION_READ(p, c.panel());
    std::optional<Panel> anchor;
    if (const Json* a = c.optional("anchor")) {
      DOCK_ACTION_READ(ap, panel_from_json(*a));
      anchor = ap;
    }
    return Action{edit::Open<Panel>{p, anchor}};
  }
  if (name == "MoveFloating") {
    DOCK_ACTION_READ(p, c.panel());
    DOCK_ACTION_READ(rect, c.rect());
    DOCK_ACTION_READ(edge, c.edge("edge"));
    return Action{edit::MoveFloating<Panel>{p, rect, edge}};
  }
  if (name == "ResizeSplit") {
    DOCK_ACTION_READ(path_v, c.required("path"));
    DOCK_ACTION_READ(size_v, c.required("size"));
    if (!path_v->is_array()) return wrong_kind(*path_v, "a sequence of booleans");
    std::vector<bool> path;
    for (const auto& step : *path_v) {
      DOCK_ACTION_READ(b, boolean(step));
      path.push_back(b);
    }
    DOCK_ACTION_READ(size, split_size_from_json(*size_v));
    return Action{edit::ResizeSplit<Panel>{std::move(path), size}};
  }
  if (name == "SetStackOpen" || name == "StepGroup" || name == "SetMinimized" || name == "SetIconic") {
    DOCK_ACTION_READ(p, c.panel());
    const char* key = name == "SetStackOpen" ? "open" : name == "StepGroup" ? "up" : name == "SetMinimized" ? "minimized" : "iconic";
    DOCK_ACTION_READ(b, c.flag(key));
    if (name == "SetStackOpen") return Action{edit::SetStackOpen<Panel>{p, b}};
    if (name == "StepGroup") return Action{edit::StepGroup<Panel>{p, b}};
    if (name == "SetMinimized") return Action{edit::SetMinimized<Panel>{p, b}};
    return Action{edit::SetIconic<Panel>{p, b}};
  }
  if (name == "ResizeStack" || name == "ResizeGroup" || name == "ResizeFlyoutWidth" || name == "MoveFlyoutTop" ||
      name == "ResizeIconic") {
    DOCK_ACTION_READ(p, c.panel());
    const char* key = name == "MoveFlyoutTop" ? "offset" : (name == "ResizeStack" || name == "ResizeGroup") ? "height" : "width";
    DOCK_ACTION_READ(n, c.maybe_number(key));
    if (name == "ResizeStack") return Action{edit::ResizeStack<Panel>{p, n}};
    if (name == "ResizeGroup") return Action{edit::ResizeGroup<Panel>{p, n}};
    if (name == "ResizeFlyoutWidth") return Action{edit::ResizeFlyoutWidth<Panel>{p, n}};
    if (name == "MoveFlyoutTop") return Action{edit::MoveFlyoutTop<Panel>{p, n}};
    return Action{edit::ResizeIconic<Panel>{p, n}};
  }
  if (name == "ResizeColumn") {
    DOCK_ACTION_READ(p, c.panel());
    DOCK_ACTION_READ(w, c.required("width"));
    DOCK_ACTION_READ(width, f32(*w));
    return Action{edit::ResizeColumn<Panel>{p, width}};
  }
  if (name == "SetColumnSteps") {
    DOCK_ACTION_READ(p, c.panel());
    DOCK_ACTION_READ(s, c.required("steps"));
    DOCK_ACTION_READ(steps, u16(*s));
    return Action{edit::SetColumnSteps<Panel>{p, steps}};
  }
  if (name == "SetNative") {
    DOCK_ACTION_READ(p, c.panel());
    std::optional<window::Placement> placement;
    if (const Json* v = c.optional("placement")) {
      DOCK_ACTION_READ(read, window_placement_from_json(*v));
      placement = read;
    }
    return Action{edit::SetNative<Panel>{p, placement}};
  }
  DOCK_ACTION_READ(p, c.panel());
  DOCK_ACTION_READ(to, c.target());
  if (name == "MoveGroup") return Action{edit::MoveGroup<Panel>{p, std::move(to)}};
  if (name == "MoveColumn") return Action{edit::MoveColumn<Panel>{p, std::move(to)}};
  if (name == "MoveWindow") return Action{edit::MoveWindow<Panel>{p, std::move(to)}};
  return Action{edit::MovePanel<Panel>{p, std::move(to)}};
}

}  // namespace

ReadResult<Action> read_dock_action(const Json& value) {
  DOCK_ACTION_READ(t, open_tagged(value, kActionNames));
  if (!t.content->is_object()) return wrong_kind(*t.content, fmt::format("the fields of struct variant {}", t.name));
  return read_content(t.name, Content{*t.content});
}

}  // namespace tessaphon::desktop_ui::docking
