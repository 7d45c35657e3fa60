#include "tessaphon/desktop_ui/docking/dock_request.hpp"

#include <array>

#include "docking/json_fields.hpp"
#include "tessaphon/behavior/dock/side_placement.hpp"
#include "tessaphon/behavior/dock/transaction.hpp"
#include "tessaphon/desktop_ui/app_state.hpp"
#include "tessaphon/desktop_ui/docking/default_layouts.hpp"
#include "tessaphon/desktop_ui/docking/layout_rules.hpp"
#include "tessaphon/desktop_ui/docking/panel_visibility.hpp"
#include "tessaphon/gui/context.hpp"

namespace tessaphon::desktop_ui::docking {

namespace {

using namespace json_read;
namespace edit = dock::edit;
using Refusal = std::unexpected<std::string>;

constexpr const char* kEditOnlyPanels = "Clips and MIDI panels belong to the Edit window";
constexpr const char* kZoneSentence = "zone must be tab, center, left, right, top, bottom, above or below";
constexpr std::array<const char*, 9> kOperationNames = {"open", "close", "activate", "float", "moveFloating",
                                                        "move", "setStackOpen", "resizeStack", "resizeSplit"};
constexpr std::array<const char*, 6> kPanelNames = {"canvas", "tracks", "clips", "midi", "memory", "history"};

// Every spelling of a zone, with the zone it names.
struct ZoneSpelling {
  const char* text;
  ZoneName zone;
};
constexpr ZoneSpelling kZoneSpellings[] = {
    {"tab", ZoneName::Tab},       {"center", ZoneName::Center}, {"Center", ZoneName::Center},
    {"left", ZoneName::Left},     {"Left", ZoneName::Left},     {"right", ZoneName::Right},
    {"Right", ZoneName::Right},   {"top", ZoneName::Top},       {"Top", ZoneName::Top},
    {"bottom", ZoneName::Bottom}, {"Bottom", ZoneName::Bottom}, {"above", ZoneName::Above},
    {"below", ZoneName::Below}};

// A zone from its name, or from the one-member object form {"left": null}.
std::optional<ZoneName> zone_from_json(const Json& v) {
  std::string_view name;
  if (v.is_string()) {
    name = v.get_ref<const std::string&>();
  } else if (v.is_object() && v.size() == 1 && v.begin().value().is_null()) {
    name = v.begin().key();
  } else {
    return std::nullopt;
  }
  for (const auto& s : kZoneSpellings)
    if (name == s.text) return s.zone;
  return std::nullopt;
}

const Json* member(const Json& params, const char* key) {
  if (!params.is_object()) return nullptr;
  const auto it = params.find(key);
  return it == params.end() ? nullptr : &*it;
}

bool names_edit_only_panel(const Json* v) {
  return v != nullptr && v->is_string() && (*v == "clips" || *v == "midi");
}

// The checks made on the parameters before they are read as an operation, each with its own
// sentence.
std::optional<std::string> precheck(const Json& params) {
  const Json* operation = member(params, "operation");
  if (operation == nullptr) return "operation is required";
  if (!operation->is_string()) return "operation must be a string";
  if (*operation != "resizeSplit" && member(params, "panel") == nullptr) return "panel is required";
  for (const char* key : {"panel", "target"}) {
    const Json* v = member(params, key);
    if (v == nullptr) continue;
    if (!v->is_string()) return fmt::format("{} must be a panel ID", key);
    const auto& text = v->get_ref<const std::string&>();
    if (std::find_if(kPanelNames.begin(), kPanelNames.end(), [&](const char* n) { return text == n; }) ==
        kPanelNames.end())
      return fmt::format("Unknown panel: {}", text);
  }
  if (const Json* zone = member(params, "zone"); zone != nullptr && !zone_from_json(*zone)) return kZoneSentence;
  return std::nullopt;
}

ReadResult<ZoneName> read_zone(const Json& v) {
  if (auto zone = zone_from_json(v)) return *zone;
  return Error(std::string(kZoneSentence));
}

ReadResult<DockOperation> read_operation(const Json& params) {
  auto tag = unit_variant(*member(params, "operation"), kOperationNames);
  if (!tag) return Error(tag.error());
  DockOperation op;
  std::size_t index = 0;
  while (*tag != kOperationNames[index]) ++index;
  op.kind = static_cast<DockOperation::Kind>(index);
  using Kind = DockOperation::Kind;
  std::optional<Panel> panel, target, before;
  std::optional<ZoneName> zone;
  std::optional<dock::Rect> rect;
  std::optional<bool> open;
  std::optional<float> height;
  std::optional<std::vector<bool>> path;
  std::optional<dock::SplitSize> size;
  bool before_null = false;
  const auto panel_field = [&] { return field("panel", true, panel, panel_from_json); };
  std::vector<Field> fields;
  switch (op.kind) {
    case Kind::Open:
    case Kind::Close:
    case Kind::Activate: fields = {panel_field()}; break;
    case Kind::Float:
    case Kind::MoveFloating: fields = {panel_field(), field("rect", true, rect, rect_from_json)}; break;
    case Kind::Move:
      fields = {panel_field(), field("target", true, target, panel_from_json), field("zone", false, zone, read_zone),
                Field{"before", false, [&](const Json& v) -> Failure {
                        if (v.is_null()) {
                          before_null = true;
                          return std::nullopt;
                        }
                        auto p = panel_from_json(v);
                        if (!p) return p.error();
                        before = *p;
                        return std::nullopt;
                      }}};
      break;
    case Kind::SetStackOpen: fields = {panel_field(), field("open", true, open, boolean)}; break;
    case Kind::ResizeStack: fields = {panel_field(), field("height", true, height, f32, true)}; break;
    case Kind::ResizeSplit:
      fields = {field("path", true, path, split_path), field("size", true, size, split_size_from_json)};
      break;
  }
  if (auto failed = read_fields(params, fields)) return Error(std::move(*failed));
  op.panel = panel.value_or(Panel::Canvas);
  op.target = target;
  op.zone = zone;
  op.before_given = before_null || before.has_value();
  op.before = before;
  if (rect) op.rect = *rect;
  op.open = open.value_or(false);
  op.height = height;
  if (path) op.path = std::move(*path);
  if (size) op.size = *size;
  return op;
}

// The placement of a "move" by its zone and its "before".
std::expected<DockPlacement, std::string> move_placement(const Saved& layout, const DockOperation& op) {
  const auto refused = [] { return Refusal(dock_error_text(behavior::DockError::UnsupportedPlacement)); };
  const dock::TabPlacement<Panel> tab_before{op.before};
  if (!op.zone) {
    if (op.before_given) return DockPlacement{tab_before};
    return DockPlacement{dock::SplitPlacement{dock::DockSide::Center}};
  }
  switch (*op.zone) {
    case ZoneName::Tab: return DockPlacement{op.before_given ? tab_before : dock::TabPlacement<Panel>{}};
    case ZoneName::Center:
      if (op.before_given) return DockPlacement{tab_before};
      return DockPlacement{dock::SplitPlacement{dock::DockSide::Center}};
    case ZoneName::Above:
    case ZoneName::Below:
      if (op.before_given) return refused();
      return DockPlacement{dock::GroupPlacement{*op.zone == ZoneName::Below, std::nullopt}};
    default: break;
  }
  if (op.before_given) return refused();
  const auto side = static_cast<dock::DropSide>(static_cast<std::uint8_t>(*op.zone) - static_cast<std::uint8_t>(ZoneName::Left));
  auto placement = dock::side_placement(layout, *op.target, side);
  if (!placement) return Refusal(dock_error_text(placement.error()));
  return std::move(*placement);
}

// The edit an operation stands for; open and activate of an unplaced panel show it instead.
std::optional<std::string> apply_operation(Workspace& copy, const DockOperation& op) {
  using Kind = DockOperation::Kind;
  switch (op.kind) {
    case Kind::Open:
    case Kind::Activate:
      if (!dock::workspace_contains_panel(copy, op.panel)) return set_panel_shown(copy, op.panel, true);
      return apply_dock_action(copy, edit::Activate<Panel>{op.panel});
    case Kind::Close: return apply_dock_action(copy, edit::Close<Panel>{op.panel});
    case Kind::Float: return apply_dock_action(copy, edit::Float<Panel>{op.panel, op.rect});
    case Kind::MoveFloating: return apply_dock_action(copy, edit::MoveFloating<Panel>{op.panel, op.rect, std::nullopt});
    case Kind::Move: {
      auto placement = move_placement(copy.layout, op);
      if (!placement) return placement.error();
      return apply_dock_action(copy, edit::Move<Panel>{op.panel, *op.target, std::move(*placement)});
    }
    case Kind::SetStackOpen: return apply_dock_action(copy, edit::SetStackOpen<Panel>{op.panel, op.open});
    case Kind::ResizeStack: return apply_dock_action(copy, edit::ResizeStack<Panel>{op.panel, op.height});
    case Kind::ResizeSplit: return apply_dock_action(copy, edit::ResizeSplit<Panel>{op.path, op.size});
  }
  return std::nullopt;
}

std::optional<std::string> mix_rules(const Workspace& layout) { return check_mix_layout(layout); }

}  // namespace

bool same_layout(const Workspace& a, const Workspace& b) {
  if (a.instance_id == b.instance_id && a.revision == b.revision) return true;
  return a.version == b.version && dock::dock_workspace_eq(a, b) && a.hidden == b.hidden && a.floated == b.floated;
}

void request_dock_repaint(AppState& app) {
  if (app.dock_area.context != nullptr) app.dock_area.context->request_repaint();
}

std::optional<std::string> apply_dock_action(Workspace& layout, const Action& action) {
  if (auto broken = check_dock_layout(layout)) return broken;
  Workspace copy = layout;
  if (auto r = dock::apply_dock_edit(copy, action, false); !r) return dock_error_text(r.error());
  if (auto broken = check_dock_layout(copy)) return broken;
  layout = std::move(copy);
  return std::nullopt;
}

std::expected<nlohmann::json, std::string> apply_dock_request(AppState& app, const DockRequest& request,
                                                             bool edit_window) {
  UiState& state = app.ui_state;
  Workspace& live = edit_window ? state.docking : state.mix_docking;
  Workspace copy = live;
  if (std::holds_alternative<DockReset>(request)) {
    copy = edit_window ? default_edit_layout() : default_mix_layout();
    if (auto refused = sync_panel_visibility(copy, state, edit_window)) return Refusal(std::move(*refused));
  } else {
    if (!edit_window)
      if (auto broken = mix_rules(copy)) return Refusal(std::move(*broken));
    if (auto refused = sync_panel_visibility(copy, state, edit_window)) return Refusal(std::move(*refused));
    std::optional<std::string> refused;
    if (const auto* action = std::get_if<Action>(&request)) refused = apply_dock_action(copy, *action);
    else refused = apply_operation(copy, std::get<DockOperation>(request));
    if (refused) return Refusal(std::move(*refused));
    if (!edit_window)
      if (auto broken = mix_rules(copy)) return Refusal(std::move(*broken));
  }
  refresh_visibility_members(copy, state, edit_window);
  nlohmann::json answer = nlohmann::json::object();
  answer["docking"] = nlohmann::json::parse(workspace_to_json(copy).dump());
  live = std::move(copy);
  return answer;
}

std::expected<nlohmann::json, std::string> run_dock_command(AppState& app, std::string_view id,
                                                           const nlohmann::json& params) {
  const bool edit_window = app.ui_state.window != MainWindow::Mix;
  if (!edit_window && params.is_object() && !params.empty() &&
      (names_edit_only_panel(member(params, "panel")) || names_edit_only_panel(member(params, "target"))))
    return Refusal(kEditOnlyPanels);
  if (!params.is_object() && !params.is_null()) return Refusal("Docking params must be an object");
  DockRequest request = DockReset{};
  if (id != "ui.dock.reset") {
    if (const Json* action = member(params, "action")) {
      auto read = read_dock_action(*action);
      if (!read) return Refusal(std::move(read.error()));
      request = std::move(*read);
    } else {
      if (auto refused = precheck(params)) return Refusal(std::move(*refused));
      auto read = read_operation(params);
      if (!read) return Refusal(std::move(read.error()));
      request = std::move(*read);
    }
  }
  const Workspace before = edit_window ? app.ui_state.docking : app.ui_state.mix_docking;
  auto answer = apply_dock_request(app, request, edit_window);
  if (answer && !same_layout(before, edit_window ? app.ui_state.docking : app.ui_state.mix_docking))
    request_dock_repaint(app);
  return answer;
}

}  // namespace tessaphon::desktop_ui::docking
