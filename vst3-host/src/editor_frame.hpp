#pragma once
// The frame a plug-in's editor view is attached to: it answers resize requests for the editor
// window and carries the editor's run loop.
#include <cstdint>

#include "com_ptr.hpp"
#include "host_objects.hpp"
#include "run_loop.hpp"
#include "tessaphon/editor_window/editor_display.hpp"

namespace tessaphon::vst3_host {

class EditorFrame final : public abi::IPlugFrame, public abi::IRunLoop {
 public:
  static ComPtr<EditorFrame> make(std::uint64_t window_id, editor_window::EditorDisplay* display);

  abi::tresult queryInterface(const char* iid, void** obj) override;
  abi::uint32 addRef() override { return count_.add(); }
  abi::uint32 release() override;

  abi::tresult resizeView(abi::IPlugView* view, abi::ViewRect* size) override;

  abi::tresult registerEventHandler(abi::IEventHandler* handler, int fd) override;
  abi::tresult unregisterEventHandler(abi::IEventHandler* handler) override;
  abi::tresult registerTimer(abi::ITimerHandler* handler, std::uint64_t milliseconds) override;
  abi::tresult unregisterTimer(abi::ITimerHandler* handler) override;

  RunLoopState& run_loop() { return run_loop_; }
  std::uint64_t window_id() const { return window_id_; }

 private:
  EditorFrame(std::uint64_t window_id, editor_window::EditorDisplay* display)
      : window_id_(window_id), display_(display) {}
  RefCount count_;
  std::uint64_t window_id_;
  editor_window::EditorDisplay* display_;
  RunLoopState run_loop_;
};

// Width and height of a view rectangle: saturating differences clamped to 1..16384.
std::pair<double, double> view_size(const abi::ViewRect& rect);

// The process's display connection for VST3 editors.
editor_window::EditorDisplay& vst3_editor_display();

}  // namespace tessaphon::vst3_host
