#pragma once
// Parts the test plug-ins share: a reference count, and the editor view of the test editor.
#include <atomic>

#include "tessaphon/plugin_abi/vst3/editor.hpp"

namespace tessaphon::vst3_test {

namespace abi = plugin_abi::vst3;

class RefCounted {
 protected:
  abi::uint32 add() { return ++refs_; }
  abi::uint32 drop() { return --refs_; }

 private:
  std::atomic<abi::uint32> refs_{1};
};


// A new editor view with one reference: attaches to the host's window, registers a timer and a
// pipe with the run loop, and asks for a new size from its timer when the probe says so.
abi::IPlugView* make_test_view();

}  // namespace tessaphon::vst3_test
