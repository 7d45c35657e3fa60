#include "tessaphon/desktop_ui/docking/layout_rules.hpp"

#include <variant>

#include <nlohmann/json.hpp>

#include "tessaphon/behavior/dock/layout.hpp"
#include "tessaphon/behavior/dock/reopen.hpp"

namespace tessaphon::desktop_ui::docking {

namespace {

constexpr Panel kDocumentView = Panel::Canvas;
// Seven hidden panels would mean a seventh panel exists.
constexpr std::size_t kMaxHidden = 6;

constexpr const char* kMissingOrTooManyHidden =
    "The panel layout must contain its document view and bounded hidden panels";
constexpr const char* kCannotFloat = "The document view cannot float";
constexpr const char* kCannotShareTabs = "The document view cannot share a tab group";
constexpr const char* kCannotCollapse = "The document view cannot be collapsed";
constexpr const char* kCannotJoinColumn = "The document view cannot join a dock column";
constexpr const char* kBadHiddenIdentity = "A hidden panel has an invalid or duplicate identity";
constexpr const char* kHiddenOverDocument = "A hidden panel cannot restore over the document view";
constexpr const char* kEditOnlyPanels = "Clips and MIDI panels belong to the Edit window";

// Where the document view sits in a tree: nowhere, alone in a tab group, or somewhere it may
// not be (the sentence says where).
struct DocumentViewSearch {
  bool found = false;
  const char* forbidden = nullptr;
};

bool holds_document_view(const std::vector<Panel>& panels) {
  return std::find(panels.begin(), panels.end(), kDocumentView) != panels.end();
}

// Validated trees are at most 64 levels deep, so the recursion stays shallow.
DocumentViewSearch find_document_view(const Node& node) {
  if (const auto* split = std::get_if<dock::Split<Panel>>(&node.value)) {
    const DocumentViewSearch first = find_document_view(*split->first);
    if (first.found) return first;
    return find_document_view(*split->second);
  }
  if (const auto* tabs = std::get_if<dock::Tabs<Panel>>(&node.value)) {
    if (!holds_document_view(tabs->panels)) return {};
    return {true, tabs->panels.size() == 1 ? nullptr : kCannotShareTabs};
  }
  if (const auto* stack = std::get_if<dock::Stack<Panel>>(&node.value)) {
    for (const auto& entry : stack->entries)
      if (entry.panel == kDocumentView) return {true, kCannotCollapse};
    return {};
  }
  const auto& docked = std::get<dock::Dock<Panel>>(node.value);
  for (const auto& column : docked.columns)
    for (const auto& group : column.groups)
      if (holds_document_view(group.panels)) return {true, kCannotJoinColumn};
  return {};
}

bool restores_over_document_view(const Location& location) {
  if (location.anchor != kDocumentView) return false;
  if (std::holds_alternative<dock::TabPlacement<Panel>>(location.placement)) return true;
  const auto* split = std::get_if<dock::SplitPlacement>(&location.placement);
  return split != nullptr && split->zone == dock::DockSide::Center;
}

}  // namespace

std::string dock_error_text(behavior::DockError error) { return behavior::to_string(error); }

std::optional<std::string> check_dock_layout(const Workspace& layout) {
  if (auto valid = dock::validate_dock_workspace(layout); !valid) return dock_error_text(valid.error());

  bool placed = false;
  for (const Panel p : dock::dock_workspace_panels(layout.layout))
    if (p == kDocumentView) placed = true;
  if (!placed || layout.hidden.size() > kMaxHidden) return kMissingOrTooManyHidden;

  for (const auto& window : layout.layout.floating)
    for (const auto& group : window.column.groups)
      if (holds_document_view(group.panels)) return kCannotFloat;

  if (!layout.layout.root) return kCannotFloat;
  const DocumentViewSearch search = find_document_view(*layout.layout.root);
  if (!search.found) return kCannotFloat;
  if (search.forbidden != nullptr) return search.forbidden;

  for (const auto& [panel, location] : layout.hidden) {
    if (panel == kDocumentView) return kBadHiddenIdentity;
    if (restores_over_document_view(location)) return kHiddenOverDocument;
    Saved trial = layout.layout;
    const auto restored = dock::restore_panel_at(trial, panel, location);
    // A remembered place that no longer exists is fine: showing the panel then finds another.
    if (!restored && restored.error() != behavior::DockError::MissingDestination)
      return dock_error_text(restored.error());
  }
  return std::nullopt;
}

std::optional<std::string> check_mix_layout(const Workspace& layout) {
  if (auto broken = check_dock_layout(layout)) return broken;
  if (dock::workspace_contains_panel(layout, Panel::Clips) || dock::workspace_contains_panel(layout, Panel::Midi))
    return kEditOnlyPanels;
  return std::nullopt;
}

void migrate_docking_version(nlohmann::json& value) {
  if (!value.is_object()) return;
  const auto it = value.find("docking_version");
  if (it != value.end()) {
    const bool positive = it->is_number_unsigned() ? it->get<std::uint64_t>() > 0
                          : it->is_number_integer() ? it->get<std::int64_t>() > 0
                                                    : false;
    if (positive) return;
  }
  value.erase("docking");
  value.erase("mix_docking");
  value["docking_version"] = 1;
}

}  // namespace tessaphon::desktop_ui::docking
