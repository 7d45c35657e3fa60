#include "test_view.hpp"

#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "probe.hpp"

namespace tessaphon::vst3_test {

namespace {

TestProbe& g_probe = *tessaphon_test_probe();

class TimerHandler final : public abi::ITimerHandler, RefCounted {
 public:
  explicit TimerHandler(abi::IPlugView* view) : view_(view) {}
  abi::tresult queryInterface(const char* iid, void** obj) override {
    if (abi::uid_equals(iid, abi::FUnknown::iid) || abi::uid_equals(iid, abi::ITimerHandler::iid)) {
      add();
      *obj = static_cast<abi::ITimerHandler*>(this);
      return abi::kResultOk;
    }
    *obj = nullptr;
    return abi::kNoInterface;
  }
  abi::uint32 addRef() override { return add(); }
  abi::uint32 release() override {
    const abi::uint32 left = drop();
    if (left == 0) {
      ++g_probe.handlers_freed;
      delete this;
    }
    return left;
  }
  void onTimer() override;
  abi::IPlugFrame* frame = nullptr;

 private:
  abi::IPlugView* view_;
};

class FdHandler final : public abi::IEventHandler, RefCounted {
 public:
  abi::tresult queryInterface(const char* iid, void** obj) override {
    if (abi::uid_equals(iid, abi::FUnknown::iid) || abi::uid_equals(iid, abi::IEventHandler::iid)) {
      add();
      *obj = static_cast<abi::IEventHandler*>(this);
      return abi::kResultOk;
    }
    *obj = nullptr;
    return abi::kNoInterface;
  }
  abi::uint32 addRef() override { return add(); }
  abi::uint32 release() override {
    const abi::uint32 left = drop();
    if (left == 0) {
      ++g_probe.handlers_freed;
      delete this;
    }
    return left;
  }
  void onFDIsSet(int fd) override {
    ++g_probe.fds_fired;
    char byte;
    [[maybe_unused]] auto n = ::read(fd, &byte, 1);
  }
};

void TimerHandler::onTimer() {
  ++g_probe.timers_fired;
  if (frame != nullptr && g_probe.resize_width > 0) {
    abi::ViewRect rect{0, 0, g_probe.resize_width, g_probe.resize_height};
    g_probe.resize_width = 0;
    g_probe.resize_answer = frame->resizeView(view_, &rect);
  }
}

// The editor view: attaches to the host's window, registers a timer and a pipe with the run loop.
class TestView final : public abi::IPlugView, RefCounted {
 public:
  TestView() { ++g_probe.views_created; }
  ~TestView() {
    ++g_probe.views_released;
    if (frame_ != nullptr) frame_->release();
  }
  abi::tresult queryInterface(const char* iid, void** obj) override {
    if (abi::uid_equals(iid, abi::FUnknown::iid) || abi::uid_equals(iid, abi::IPlugView::iid)) {
      add();
      *obj = static_cast<abi::IPlugView*>(this);
      return abi::kResultOk;
    }
    *obj = nullptr;
    return abi::kNoInterface;
  }
  abi::uint32 addRef() override { return add(); }
  abi::uint32 release() override {
    const abi::uint32 left = drop();
    if (left == 0) delete this;
    return left;
  }
  abi::tresult isPlatformTypeSupported(abi::FIDString type) override {
    return std::strcmp(type, abi::kPlatformTypeX11EmbedWindowID) == 0 ? abi::kResultOk : abi::kResultFalse;
  }
  abi::tresult attached(void* parent, abi::FIDString) override {
    ++g_probe.attaches;
    g_probe.last_parent = reinterpret_cast<std::uintptr_t>(parent);
    abi::IRunLoop* loop = nullptr;
    if (frame_ != nullptr) frame_->queryInterface(abi::IRunLoop::iid.data(), reinterpret_cast<void**>(&loop));
    if (loop != nullptr) {
      auto* timer = new TimerHandler(this);
      timer->frame = frame_;
      loop->registerTimer(timer, static_cast<abi::uint64>(g_probe.timer_ms));
      timer->release();
      if (::pipe(pipe_) == 0) {
        auto* handler = new FdHandler;
        loop->registerEventHandler(handler, pipe_[0]);
        handler->release();
        [[maybe_unused]] auto n = ::write(pipe_[1], "x", 1);
      }
      loop->release();
    }
    return g_probe.attach_fails || parent == nullptr ? abi::kResultFalse : abi::kResultOk;
  }
  abi::tresult removed() override {
    ++g_probe.removals;
    return abi::kResultOk;
  }
  abi::tresult onWheel(float) override { return abi::kResultFalse; }
  abi::tresult onKeyDown(abi::char16, abi::int16, abi::int16) override { return abi::kResultFalse; }
  abi::tresult onKeyUp(abi::char16, abi::int16, abi::int16) override { return abi::kResultFalse; }
  abi::tresult getSize(abi::ViewRect* size) override {
    if (g_probe.get_size_fails) return abi::kResultFalse;
    *size = {0, 0, g_probe.view_width, g_probe.view_height};
    return abi::kResultOk;
  }
  abi::tresult onSize(abi::ViewRect*) override { return abi::kResultOk; }
  abi::tresult onFocus(abi::TBool) override { return abi::kResultOk; }
  abi::tresult setFrame(abi::IPlugFrame* frame) override {
    if (frame == nullptr) ++g_probe.frames_cleared;
    if (frame != nullptr) frame->addRef();
    if (frame_ != nullptr) frame_->release();
    frame_ = frame;
    return abi::kResultOk;
  }
  abi::tresult canResize() override { return abi::kResultFalse; }
  abi::tresult checkSizeConstraint(abi::ViewRect*) override { return abi::kResultOk; }

 private:
  abi::IPlugFrame* frame_ = nullptr;
  int pipe_[2] = {-1, -1};
};


}  // namespace

abi::IPlugView* make_test_view() { return new TestView; }

}  // namespace tessaphon::vst3_test
