#pragma once
// How list rows and tab strips learn the size of an item before they lay it out: the item's
// component runs once inside a collection of its own, so that what the run collects comes back
// with its size instead of landing in a list the caller has open.
#include <functional>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/geometry.hpp"
#include "tessaphon/ui_contract/collection_stack.hpp"

namespace tessaphon::desktop_ui {

// One row's component with its arguments bound: runs it once in the current pass and gives its
// width and height.
using RowComponentRun = std::function<gui::Vec2(gui::Context&)>;

struct MeasuredComponent {
  float width = 0.0f;
  float height = 0.0f;
  ui_contract::CollectionList collected;
};

// Runs `component` between opening and closing a collection on the calling thread; the thread's
// collection stack is as it was found when this returns, also when the run throws.
MeasuredComponent measure_in_collection(gui::Context& ctx, const RowComponentRun& component);

}  // namespace tessaphon::desktop_ui
