#pragma once
// The part of a dock workspace a dock area shows: panels the application leaves out are
// filtered away, with emptied containers and splits collapsed.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <variant>

#include "tessaphon/desktop_ui/docking/panel.hpp"

namespace tessaphon::desktop_ui::docking {

struct VisibilityFilter {
  enum class Mode : std::uint8_t { All, Only, OnlyOr };
  Mode mode = Mode::All;
  std::function<bool(Panel)> keep;
  // With OnlyOr: panels whose hash is here are kept whatever `keep` says.
  const std::set<std::uint64_t>* remembered = nullptr;
};

// The 64-bit hash of a panel key by which remembered panels are named.
std::uint64_t panel_key_hash(Panel panel);

bool panel_kept(const VisibilityFilter& filter, Panel panel);
bool node_has_visible(const Node& node, const VisibilityFilter& filter);
std::optional<Group> filter_group(const Group& group, const VisibilityFilter& filter);
std::optional<Column> filter_column(const Column& column, const VisibilityFilter& filter);

// From split paths in the view to the paths of the same splits in the workspace.
using PathMap = std::map<dock::TreePath, dock::TreePath>;

std::optional<Node> filter_dock_node(const Node& node, const dock::TreePath& workspace_path,
                                     const dock::TreePath& view_path, const VisibilityFilter& filter, PathMap& paths);

// What a dock area shows of its workspace: the workspace's own layout when nothing is left out
// and nothing is maximised, else a filtered copy, whose splits know their workspace paths.
struct VisibleDockView {
  std::variant<const Saved*, Saved> layout;  // the first borrows the workspace's layout
  PathMap paths;                             // filled for a copy only
};

// The view under `filter`; with `maximized` placed in the filtered tree, the node that holds it
// is the whole tree (floating windows stay).
VisibleDockView visible_dock_view(const Workspace& workspace, const VisibilityFilter& filter,
                                  std::optional<Panel> maximized);

const Saved& view_layout(const VisibleDockView& view);

// The workspace path of the split at `view_path` in the view, or none when the view has no
// split there.
std::optional<dock::TreePath> split_path_in_workspace(const VisibleDockView& view, const dock::TreePath& view_path);

// 0 when the panel is not placed, 2 when it is the one showing where it sits, else 1.
int panel_shown_state(const Workspace& workspace, Panel panel);

}  // namespace tessaphon::desktop_ui::docking
