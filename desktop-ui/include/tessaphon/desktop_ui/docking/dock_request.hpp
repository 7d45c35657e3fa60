#pragma once
// Dock requests: every change to a main window's layout that does not come from the model's own
// commands, whether a gesture in the dock area or the "ui.dock" and "ui.dock.reset" commands.
// Each works on a copy, checks it by the window's rules, keeps the "show_" members in step and
// answers with the new layout.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "tessaphon/desktop_ui/docking/panel.hpp"

namespace tessaphon::desktop_ui {
struct AppState;
}

namespace tessaphon::desktop_ui::docking {

enum class ZoneName : std::uint8_t { Tab, Center, Left, Right, Top, Bottom, Above, Below };

// One operation of the "ui.dock" command, tagged by its "operation" member.
struct DockOperation {
  enum class Kind : std::uint8_t { Open, Close, Activate, Float, MoveFloating, Move, SetStackOpen, ResizeStack, ResizeSplit };
  Kind kind = Kind::Open;
  Panel panel = Panel::Canvas;
  std::optional<Panel> target;
  std::optional<ZoneName> zone;
  // "before" absent, null (a tab without a "before" panel) or a panel are three requests.
  bool before_given = false;
  std::optional<Panel> before;
  dock::Rect rect;  // held as corners, read as [x, y, width, height]
  bool open = false;
  std::optional<float> height;
  std::vector<bool> path;
  dock::SplitSize size;
};

// Puts the window's default layout in place.
struct DockReset {};

using DockRequest = std::variant<Action, DockOperation, DockReset>;

// The "ui.dock" and "ui.dock.reset" commands on the window the UI state names: {"docking": the
// new layout}, or the refusal sentence. A repaint is asked for only when the layout changed.
std::expected<nlohmann::json, std::string> run_dock_command(AppState& app, std::string_view id,
                                                           const nlohmann::json& params);

// Applies one request to the Edit (or the Mix) window's layout; the layout and the "show_"
// members change only on success.
std::expected<nlohmann::json, std::string> apply_dock_request(AppState& app, const DockRequest& request,
                                                             bool edit_window);

// One dock edit under the Edit window's rules, before and after; the layout changes only when
// nothing is returned.
std::optional<std::string> apply_dock_action(Workspace& layout, const Action& action);

// The same layout: the same identity and revision, or else equal versions, arrangements and
// hidden and floated lists.
bool same_layout(const Workspace& a, const Workspace& b);

// Asks the toolkit context of the last window drawn for another pass, when there is one.
void request_dock_repaint(AppState& app);

}  // namespace tessaphon::desktop_ui::docking
