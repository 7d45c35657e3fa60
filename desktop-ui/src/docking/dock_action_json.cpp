#include <array>
#include <span>

#include "docking/json_fields.hpp"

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

ReadResult<Target> target_from_json(const Json& v);

// The slots every variant draws from; each variant names the members it reads.
struct Slots {
  std::optional<Panel> panel, anchor;
  std::optional<DockPlacement> placement;
  std::optional<dock::Rect> rect;
  std::optional<dock::DockEdge> edge, side;
  std::optional<std::vector<bool>> path;
  std::optional<dock::SplitSize> size;
  std::optional<bool> flag;
  std::optional<float> number;
  std::optional<std::uint16_t> steps;
  std::optional<Target> to;
  std::optional<window::Placement> native;
};

// Opens the content of a tagged value, which must be an object: an action's members cannot be
// given by position.
ReadResult<Tagged> open_struct_variant(const Json& v, std::span<const char* const> names) {
  auto t = open_tagged(v, names);
  if (!t) return t;
  if (!t->content->is_object()) return wrong_kind(*t->content, "struct variant");
  return t;
}

ReadResult<Target> target_from_json(const Json& v) {
  auto t = open_struct_variant(v, kTargetNames);
  if (!t) return std::unexpected(t.error());
  Slots s;
  std::vector<Field> fields;
  if (t->name == "At") {
    fields = {field("anchor", true, s.anchor, panel_from_json), field("placement", true, s.placement, placement_from_json)};
  } else if (t->name == "NewDock") {
    fields = {field("side", true, s.side, edge_from_json)};
  } else {
    fields = {field("rect", true, s.rect, rect_from_json), field("edge", false, s.edge, edge_from_json, true)};
  }
  if (auto failed = read_fields(*t->content, fields)) return std::unexpected(std::move(*failed));
  if (t->name == "At") return Target{dock::target::At<Panel>{*s.anchor, std::move(*s.placement)}};
  if (t->name == "NewDock") return Target{dock::target::NewDock{*s.side}};
  return Target{dock::target::Float{*s.rect, s.edge}};
}

// The members of each variant, in declaration order.
std::vector<Field> fields_of(const std::string& name, Slots& s) {
  const auto panel = [&] { return field("panel", true, s.panel, panel_from_json); };
  const auto flag = [&](const char* key) { return field(key, true, s.flag, boolean); };
  const auto maybe_number = [&](const char* key) { return field(key, false, s.number, f32, true); };
  const auto to = [&] { return field("to", true, s.to, target_from_json); };
  if (name == "Move" || name == "OpenAt")
    return {panel(), field("anchor", true, s.anchor, panel_from_json), field("placement", true, s.placement, placement_from_json)};
  if (name == "Float") return {panel(), field("rect", true, s.rect, rect_from_json)};
  if (name == "Open") return {panel(), field("anchor", false, s.anchor, panel_from_json, true)};
  if (name == "MoveFloating")
    return {panel(), field("rect", true, s.rect, rect_from_json), field("edge", false, s.edge, edge_from_json, true)};
  if (name == "ResizeSplit") return {field("path", true, s.path, split_path), field("size", true, s.size, split_size_from_json)};
  if (name == "SetStackOpen") return {panel(), flag("open")};
  if (name == "StepGroup") return {panel(), flag("up")};
  if (name == "SetMinimized") return {panel(), flag("minimized")};
  if (name == "SetIconic") return {panel(), flag("iconic")};
  if (name == "ResizeStack" || name == "ResizeGroup") return {panel(), maybe_number("height")};
  if (name == "ResizeFlyoutWidth" || name == "ResizeIconic") return {panel(), maybe_number("width")};
  if (name == "MoveFlyoutTop") return {panel(), maybe_number("offset")};
  if (name == "ResizeColumn") return {panel(), field("width", true, s.number, f32)};
  if (name == "SetColumnSteps") return {panel(), field("steps", true, s.steps, u16)};
  if (name == "SetNative") return {panel(), field("placement", false, s.native, window_placement_from_json, true)};
  if (name == "MoveGroup" || name == "MoveColumn" || name == "MoveWindow" || name == "MovePanel") return {panel(), to()};
  return {panel()};  // Close, Activate, CloseGroup, CloseWindow, CloseOthers
}

Action build(const std::string& name, Slots& s) {
  const Panel p = s.panel.value_or(Panel::Canvas);
  if (name == "Move") return edit::Move<Panel>{p, *s.anchor, std::move(*s.placement)};
  if (name == "OpenAt") return edit::OpenAt<Panel>{p, *s.anchor, std::move(*s.placement)};
  if (name == "Float") return edit::Float<Panel>{p, *s.rect};
  if (name == "Close") return edit::Close<Panel>{p};
  if (name == "Activate") return edit::Activate<Panel>{p};
  if (name == "Open") return edit::Open<Panel>{p, s.anchor};
  if (name == "MoveFloating") return edit::MoveFloating<Panel>{p, *s.rect, s.edge};
  if (name == "ResizeSplit") return edit::ResizeSplit<Panel>{std::move(*s.path), *s.size};
  if (name == "SetStackOpen") return edit::SetStackOpen<Panel>{p, *s.flag};
  if (name == "ResizeStack") return edit::ResizeStack<Panel>{p, s.number};
  if (name == "MoveGroup") return edit::MoveGroup<Panel>{p, std::move(*s.to)};
  if (name == "StepGroup") return edit::StepGroup<Panel>{p, *s.flag};
  if (name == "MoveColumn") return edit::MoveColumn<Panel>{p, std::move(*s.to)};
  if (name == "MoveWindow") return edit::MoveWindow<Panel>{p, std::move(*s.to)};
  if (name == "CloseGroup") return edit::CloseGroup<Panel>{p};
  if (name == "CloseWindow") return edit::CloseWindow<Panel>{p};
  if (name == "CloseOthers") return edit::CloseOthers<Panel>{p};
  if (name == "SetMinimized") return edit::SetMinimized<Panel>{p, *s.flag};
  if (name == "SetIconic") return edit::SetIconic<Panel>{p, *s.flag};
  if (name == "ResizeColumn") return edit::ResizeColumn<Panel>{p, *s.number};
  if (name == "SetColumnSteps") return edit::SetColumnSteps<Panel>{p, *s.steps};
  if (name == "ResizeGroup") return edit::ResizeGroup<Panel>{p, s.number};
  if (name == "ResizeFlyoutWidth") return edit::ResizeFlyoutWidth<Panel>{p, s.number};
  if (name == "MoveFlyoutTop") return edit::MoveFlyoutTop<Panel>{p, s.number};
  if (name == "ResizeIconic") return edit::ResizeIconic<Panel>{p, s.number};
  if (name == "SetNative") return edit::SetNative<Panel>{p, s.native};
  return edit::MovePanel<Panel>{p, std::move(*s.to)};
}

}  // namespace

ReadResult<Action> read_dock_action(const Json& value) {
  auto t = open_struct_variant(value, kActionNames);
  if (!t) return std::unexpected(t.error());
  Slots slots;
  std::vector<Field> fields = fields_of(t->name, slots);
  if (auto failed = read_fields(*t->content, fields)) return std::unexpected(std::move(*failed));
  return build(t->name, slots);
}

}  // namespace tessaphon::desktop_ui::docking
