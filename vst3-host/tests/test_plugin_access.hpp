#pragma once
// The test plug-ins as the tests reach them: their ids, their module's probe, and a search path
// that finds only them.
#include <dlfcn.h>

#include <memory>
#include <string>

#include "plugin_creation.hpp"
#include "probe.hpp"
#include "tessaphon/vst3_host/module.hpp"
#include "tessaphon/vst3_host/registry.hpp"
#include "tessaphon/vst3_host/testing/test_bundles.hpp"

namespace tessaphon::vst3_host {

inline constexpr const char* kGainPluginId = "vst3:544553544741494E0000000100000001";
inline constexpr const char* kSynthPluginId = "vst3:5445535453594E540000000100000002";
inline constexpr const char* kSplitPluginId = "vst3:5445535453504C540000000100000003";
inline constexpr const char* kEditorPluginId = "vst3:54455354454449540000000100000005";
inline constexpr const char* kNamelessPluginId = "vst3:544553544E4F4E450000000100000006";

// The probe of a loaded module binary; null when it is not loaded.
inline vst3_test::TestProbe* loaded_probe(const std::filesystem::path& binary) {
  void* handle = dlopen(binary.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  auto* probe = reinterpret_cast<vst3_test::TestProbe* (*)()>(dlsym(handle, "tessaphon_test_probe"))();
  dlclose(handle);
  return probe;
}

// The built test plug-ins alone on the search path, rescanned, with a clean probe.
class TestPlugins {
 public:
  TestPlugins() : search_(testing::test_bundle("TessaphonTestPlugins").string()) {
    vst3_rescan_plugins();
    probe_ = loaded_probe(testing::test_bundle_binary("TessaphonTestPlugins"));
    const int entries = probe_->module_entries;
    *probe_ = vst3_test::TestProbe{};
    probe_->module_entries = entries;
    probe_->view_width = 400;
    probe_->view_height = 300;
    probe_->timer_ms = 10;
  }
  vst3_test::TestProbe& probe() { return *probe_; }

  std::unique_ptr<Vst3Plugin> make(const char* id) {
    auto plugin = create_vst3_plugin(id);
    if (!plugin) throw std::runtime_error(to_text(plugin.error()));
    return std::move(*plugin);
  }

 private:
  testing::ScopedSearchPath search_;
  vst3_test::TestProbe* probe_ = nullptr;
};

}  // namespace tessaphon::vst3_host
