#pragma once
// What the application keeps for the dock areas of its two main windows besides the UI state:
// the toolkit context of the last window drawn, the panel titles, each window's layout snapshot
// and each window's session view record.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tessaphon/desktop_ui/docking/panel.hpp"

namespace tessaphon::gui {
class Context;
}

namespace tessaphon::desktop_ui::docking {

// The six titles in panel order, in the UI language; `changes` grows whenever they change.
struct PanelTitles {
  std::vector<std::string> titles;
  std::uint64_t identity = dock::draw_workspace_instance_id();
  std::uint64_t changes = 0;
};

// What the shell reads of a session view to route shortcuts; rewritten whenever it is drawn.
struct SessionViewRecord {
  bool present = false;
  std::uint64_t pass = 0;
  bool hovered = false;
  bool clicked = false;
  bool focused = false;
  bool blocked = false;
};

struct DockAreaState {
  // The context of the window drawn last; repaints after a layout change are asked of it. It
  // lives as long as the window loop, which outlives every command.
  gui::Context* context = nullptr;
  PanelTitles titles;
  // What each window's dock area draws: a read-only copy, replaced only when the layout differs.
  std::shared_ptr<const Workspace> edit_snapshot;
  std::shared_ptr<const Workspace> mix_snapshot;
  SessionViewRecord edit_view;
  SessionViewRecord mix_view;
};

}  // namespace tessaphon::desktop_ui::docking
