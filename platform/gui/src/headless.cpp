#include "tessaphon/gui/headless.hpp"

#include <utility>

namespace tessaphon::gui {

HeadlessBackend::HeadlessBackend(Context& ctx, Vec2 main_size) : ctx_(ctx), main_size_(main_size) {
  ctx_.set_immediate_viewport_runner(
      [this](Context& c, ViewportId id, const ViewportBuilder& builder, const UiCallback& content) {
        c.run(input_for(id, builder.inner_size), content);
      });
}

HeadlessBackend::~HeadlessBackend() {
  ctx_.set_immediate_viewport_runner(nullptr);
}

void HeadlessBackend::push_event(ViewportId window, Event event) {
  queued_[window].push_back(std::move(event));
}

RawInput HeadlessBackend::input_for(ViewportId window, std::optional<Vec2> size) {
  RawInput input;
  input.viewport_id = window;
  const Vec2 inner = size.value_or(main_size_);
  ViewportInfo& info = input.viewport();
  info.inner_rect = Rect{{0.0f, 0.0f}, inner};
  info.native_pixels_per_point = 1.0f;
  info.focused = window == kRootViewport;
  input.time = time_;
  if (auto found = queued_.find(window); found != queued_.end()) {
    input.events = std::move(found->second);
    queued_.erase(found);
  }
  return input;
}

FullOutput HeadlessBackend::frame(const UiCallback& ui) {
  FullOutput out = ctx_.run(input_for(kRootViewport, main_size_), ui);
  open_.clear();
  for (const auto& [id, window] : out.viewports) {
    if (window.kind == ViewportClass::Immediate) open_.push_back(id);
  }
  // Events for a window that is gone have nowhere to go.
  std::erase_if(queued_, [&](const auto& entry) {
    return entry.first != kRootViewport && !out.viewports.contains(entry.first);
  });
  return out;
}

std::vector<ViewportId> HeadlessBackend::open_windows() const {
  return open_;
}

}  // namespace tessaphon::gui
