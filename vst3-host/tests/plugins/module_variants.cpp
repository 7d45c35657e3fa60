// Modules that break the loading rules one at a time; each counts its entry and exit calls.
#include <chrono>
#include <thread>

#include "probe.hpp"
#include "tessaphon/plugin_abi/vst3/factory.hpp"

namespace abi = tessaphon::plugin_abi::vst3;

namespace {

tessaphon::vst3_test::TestProbe g_probe{};

// A factory without classes.
class EmptyFactory final : public abi::IPluginFactory {
 public:
  abi::tresult queryInterface(const char* iid, void** obj) override {
    if (abi::uid_equals(iid, abi::FUnknown::iid) || abi::uid_equals(iid, abi::IPluginFactory::iid)) {
      *obj = this;
      return abi::kResultOk;
    }
    *obj = nullptr;
    return abi::kNoInterface;
  }
  abi::uint32 addRef() override { return 2; }
  abi::uint32 release() override { return 1; }
  abi::tresult getFactoryInfo(abi::PFactoryInfo*) override { return abi::kResultFalse; }
  abi::int32 countClasses() override { return 0; }
  abi::tresult getClassInfo(abi::int32, abi::PClassInfo*) override { return abi::kResultFalse; }
  abi::tresult createInstance(abi::FIDString, abi::FIDString, void** obj) override {
    *obj = nullptr;
    return abi::kResultFalse;
  }
};

EmptyFactory g_factory;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) tessaphon::vst3_test::TestProbe* tessaphon_test_probe() { return &g_probe; }

#ifndef TESSAPHON_VARIANT_NO_ENTRY
__attribute__((visibility("default"))) bool ModuleEntry(void*) {
  ++g_probe.module_entries;
#ifdef TESSAPHON_VARIANT_ENTRY_REFUSES
  return false;
#else
  return true;
#endif
}
#endif

__attribute__((visibility("default"))) bool ModuleExit() {
  ++g_probe.module_exits;
#ifdef TESSAPHON_VARIANT_HANGING_EXIT
  std::this_thread::sleep_for(std::chrono::seconds(60));
#endif
  return true;
}

#ifndef TESSAPHON_VARIANT_NO_FACTORY
__attribute__((visibility("default"))) abi::IPluginFactory* GetPluginFactory() {
#ifdef TESSAPHON_VARIANT_NULL_FACTORY
  return nullptr;
#else
  return &g_factory;
#endif
}
#endif
}
