#include "editor_frame.hpp"

#include <algorithm>
#include <limits>

#include "tessaphon/log/log.hpp"

namespace tessaphon::vst3_host {

namespace {

constexpr std::string_view kWindowTarget = "tessaphon_vst3_host::ffi::window";

double saturating_extent(abi::int32 low, abi::int32 high) {
  abi::int32 difference = 0;
  if (__builtin_sub_overflow(high, low, &difference)) {
    difference = high > low ? std::numeric_limits<abi::int32>::max() : std::numeric_limits<abi::int32>::min();
  }
  return std::clamp<double>(difference, editor_window::kMinEditorSize, editor_window::kMaxEditorSize);
}

}  // namespace

std::pair<double, double> view_size(const abi::ViewRect& rect) {
  return {saturating_extent(rect.left, rect.right), saturating_extent(rect.top, rect.bottom)};
}

editor_window::EditorDisplay& vst3_editor_display() {
  static auto* display = new editor_window::EditorDisplay(editor_window::DisplayTexts{
      [](std::string_view reason) { log::warn(kWindowTarget, "vst3: no X11 display for plugin editors: {}", reason); },
      "plugin editors need an X11 display (XWayland on Wayland desktops)",
      "cannot create the editor window: ",
  });
  return *display;
}

ComPtr<EditorFrame> EditorFrame::make(std::uint64_t window_id, editor_window::EditorDisplay* display) {
  return ComPtr<EditorFrame>::adopt(new EditorFrame(window_id, display));
}

abi::tresult EditorFrame::queryInterface(const char* iid, void** obj) {
  if (obj == nullptr) return abi::kInvalidArgument;
  if (abi::uid_equals(iid, abi::FUnknown::iid) || abi::uid_equals(iid, abi::IPlugFrame::iid)) {
    addRef();
    *obj = static_cast<abi::IPlugFrame*>(this);
    return abi::kResultOk;
  }
  if (abi::uid_equals(iid, abi::IRunLoop::iid)) {
    addRef();
    *obj = static_cast<abi::IRunLoop*>(this);
    return abi::kResultOk;
  }
  *obj = nullptr;
  return abi::kNoInterface;
}

abi::uint32 EditorFrame::release() {
  const abi::uint32 left = count_.remove();
  if (left == 0) delete this;
  return left;
}

abi::tresult EditorFrame::resizeView(abi::IPlugView* view, abi::ViewRect* size) {
  if (size == nullptr) return abi::kInvalidArgument;
  const auto [width, height] = view_size(*size);
  if (display_ != nullptr) display_->resize_window(window_id_, width, height);
  if (view != nullptr) view->onSize(size);
  return abi::kResultOk;
}

abi::tresult EditorFrame::registerEventHandler(abi::IEventHandler* handler, int fd) {
  if (handler == nullptr) return abi::kInvalidArgument;
  return run_loop_.register_event_handler(ComPtr<abi::IEventHandler>::share(handler), fd);
}

abi::tresult EditorFrame::unregisterEventHandler(abi::IEventHandler* handler) {
  return run_loop_.unregister_event_handler(handler);
}

abi::tresult EditorFrame::registerTimer(abi::ITimerHandler* handler, std::uint64_t milliseconds) {
  if (handler == nullptr) return abi::kInvalidArgument;
  return run_loop_.register_timer(ComPtr<abi::ITimerHandler>::share(handler), milliseconds,
                                  std::chrono::steady_clock::now());
}

abi::tresult EditorFrame::unregisterTimer(abi::ITimerHandler* handler) { return run_loop_.unregister_timer(handler); }

}  // namespace tessaphon::vst3_host
