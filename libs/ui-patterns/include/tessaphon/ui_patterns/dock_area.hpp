#pragma once
// What a dock area hands to its drop code each frame, and the record that names the area's state
// for a frame.
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

#include "tessaphon/base/sip_hash.hpp"
#include "tessaphon/behavior/dock/rules.hpp"
#include "tessaphon/ui_panels/dock_layout.hpp"

namespace tessaphon::ui_patterns {

// What a dock area shows: the docked layout, one floating window, or neither.
struct DockedArea {};
struct FloatingArea {
  std::uint64_t id = 0;
};
using DockAreaKind = std::variant<std::monostate, DockedArea, FloatingArea>;

// The area's context, generic over the panel key, the visibility filter of its view and its
// floating-window defaults. The workspace is borrowed for the frame.
template <class P, class Filter, class FloatDefaults>
struct DockAreaContext {
  std::uint64_t area_id = 0;  // the id under which the area records its frame rectangles
  const behavior::dock::Workspace<P>* workspace = nullptr;
  std::function<behavior::dock::PanelRules(const P&)> rules;
  bool locked = false;
  std::optional<FloatDefaults> float_defaults;  // none: nothing may float from this area
  bool right_to_left = false;
  DockAreaKind kind;
  Filter filter{};
  std::optional<P> maximized;  // only the node holding it is shown
  bool allow_float = true;
  bool allow_window_dock = true;
  ui_panels::DockTreeStyle tree_style;
  ui_panels::DockColumnSettings column_settings;
  // The area's measure of a panel: whether it reports a fixed positive size.
  std::function<bool(const P&)> fixed_size;
};

// Names a dock area's state for one frame: which area, which workspace and which change of it,
// and whether the area is locked. Its fields go into a hasher in their declared order.
struct DockAreaKey {
  std::uint64_t area_id = 0;
  std::uint64_t instance_id = 0;
  std::uint64_t revision = 0;
  bool locked = false;
  void write_to(base::SipHasher13& hasher) const;
};

}  // namespace tessaphon::ui_patterns
