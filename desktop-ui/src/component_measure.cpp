#include "tessaphon/desktop_ui/component_measure.hpp"

#include <utility>

namespace tessaphon::desktop_ui {

namespace {
// Closes the collection on the way out of a run that throws, so the caller's lists stay as they were.
struct OpenCollection {
  gui::Context& ctx;
  bool closed = false;
  ~OpenCollection() {
    if (!closed) (void)ui_contract::close_collection(ctx);
  }
};
}  // namespace

MeasuredComponent measure_in_collection(gui::Context& ctx, const RowComponentRun& component) {
  ui_contract::open_collection(ctx);
  OpenCollection open{ctx};
  const gui::Vec2 size = component(ctx);
  open.closed = true;
  // A component that closed the collection itself may leave the stack empty: then an empty list.
  std::optional<ui_contract::CollectionList> collected = ui_contract::close_collection(ctx);
  return MeasuredComponent{size.x, size.y, collected ? std::move(*collected) : ui_contract::CollectionList{}};
}

}  // namespace tessaphon::desktop_ui
