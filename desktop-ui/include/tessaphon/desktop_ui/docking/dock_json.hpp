#pragma once
// The JSON form of dock workspaces and dock edits, as stored with the UI state and as carried by
// the control server's docking requests.
#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "tessaphon/desktop_ui/docking/panel.hpp"

namespace tessaphon::desktop_ui::docking {

using Json = nlohmann::json;
// What the writers produce: objects keep their members in the order the records declare them,
// which is the order the settings file shows them in.
using WrittenJson = nlohmann::ordered_json;

// Writers. Non-finite numbers are written as null; "version" is always 4. Floats are widened
// exactly to doubles.
WrittenJson workspace_to_json(const Workspace& workspace);
WrittenJson saved_to_json(const Saved& layout);
WrittenJson node_to_json(const Node& node);
WrittenJson floating_window_to_json(const FloatingWindow& window);
WrittenJson location_to_json(const Location& location);
WrittenJson placement_to_json(const DockPlacement& placement);
WrittenJson panel_to_json(Panel panel);
// The records of a side dock and of the place a closed panel's group and column had; optional
// sizes are written as null, except "flyout_width", "flyout_offset" and "steps", left out.
WrittenJson group_to_json(const Group& group);
WrittenJson column_to_json(const Column& column);
WrittenJson group_location_to_json(const dock::GroupLocation& location);
WrittenJson column_location_to_json(const dock::ColumnLocation& location);
WrittenJson window_placement_to_json(const window::Placement& placement);

// Readers; the error is a sentence naming what was wrong and where.
template <class T>
using ReadResult = std::expected<T, std::string>;

// Reads a workspace: a fresh instance id, revision 0, version 1 when the document has none.
ReadResult<Workspace> read_workspace(const Json& value);
ReadResult<Saved> read_saved(const Json& value);
ReadResult<Node> node_from_json(const Json& value);
ReadResult<Location> location_from_json(const Json& value);
ReadResult<DockPlacement> placement_from_json(const Json& value);
ReadResult<Panel> panel_from_json(const Json& value);
ReadResult<dock::SplitSize> split_size_from_json(const Json& value);
ReadResult<window::Placement> window_placement_from_json(const Json& value);
// [x, y, width, height], held as the minimum and maximum corners.
ReadResult<dock::Rect> rect_from_json(const Json& value);
ReadResult<dock::DockEdge> edge_from_json(const Json& value);
// Lenient: null, or a value that is not a usable placement, gives none.
std::optional<window::Placement> native_from_json(const Json* value);
// Reads a dock edit, such as the "action" of a docking request.
ReadResult<Action> read_dock_action(const Json& value);

}  // namespace tessaphon::desktop_ui::docking
