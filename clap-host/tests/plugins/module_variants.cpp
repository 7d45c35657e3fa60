// Broken and unusual CLAP modules, one per compile definition, for the module loader's refusals
// and for factories that offer too many or odd plug-in descriptions.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "clap_probe.hpp"
#include "tessaphon/plugin_abi/clap/core.hpp"

namespace abi = tessaphon::plugin_abi::clap;
using tessaphon::clap_test::ClapTestProbe;

namespace {

ClapTestProbe g_probe;

constexpr std::uint32_t kManyPlugins = 5000;
constexpr int kManyFeatures = 70;

struct ManyDescriptors {
  std::vector<std::string> ids;
  std::vector<std::string> feature_texts;
  std::vector<const char*> features;
  std::vector<abi::PluginDescriptor> descriptors;
  ManyDescriptors() {
    for (std::uint32_t i = 0; i < kManyPlugins; ++i) ids.push_back("org.tessaphon.many." + std::to_string(i));
    ids[1].clear();
    for (int i = 0; i < kManyFeatures; ++i) feature_texts.push_back("f" + std::to_string(i));
    for (const auto& f : feature_texts) features.push_back(f.c_str());
    features.push_back(nullptr);
    for (std::uint32_t i = 0; i < kManyPlugins; ++i) {
      abi::PluginDescriptor d{};
      d.clap_version = abi::kHostVersion;
      d.id = ids[i].c_str();
      d.name = i == 0 ? nullptr : "Many";
      d.features = i == 2 ? features.data() : nullptr;
      descriptors.push_back(d);
    }
  }
};

std::uint32_t many_count(const abi::PluginFactory*) { return kManyPlugins; }
const abi::PluginDescriptor* many_descriptor(const abi::PluginFactory*, std::uint32_t index) {
  static ManyDescriptors many;
  ++g_probe.descriptor_reads;
  if (index > g_probe.highest_descriptor_index) g_probe.highest_descriptor_index = index;
  return index < kManyPlugins ? &many.descriptors[index] : nullptr;
}

const abi::PluginFactory kFactory{many_count, many_descriptor, nullptr};

[[maybe_unused]] bool entry_init(const char*) {
  ++g_probe.entry_init;
#ifdef TESSAPHON_VARIANT_INIT_FAILS
  return false;
#else
  return true;
#endif
}
[[maybe_unused]] void entry_deinit() { ++g_probe.entry_deinit; }
[[maybe_unused]] const void* entry_get_factory(const char*) {
#ifdef TESSAPHON_VARIANT_NO_FACTORY
  return nullptr;
#else
  return &kFactory;
#endif
}

}  // namespace

extern "C" {
__attribute__((visibility("default"))) ClapTestProbe* tessaphon_clap_probe() { return &g_probe; }

#if defined(TESSAPHON_VARIANT_NULL_ENTRY)
// An absolute symbol of value zero: the loader finds it and answers a null address.
__asm__(".globl clap_entry\n.type clap_entry, @object\n.set clap_entry, 0\n");
#elif !defined(TESSAPHON_VARIANT_NO_ENTRY)
__attribute__((visibility("default"))) extern const abi::PluginEntry clap_entry;
#if defined(TESSAPHON_VARIANT_OLD_VERSION)
const abi::PluginEntry clap_entry{{0, 9, 0}, entry_init, entry_deinit, entry_get_factory};
#elif defined(TESSAPHON_VARIANT_INCOMPLETE)
const abi::PluginEntry clap_entry{abi::kHostVersion, entry_init, entry_deinit, nullptr};
#else
const abi::PluginEntry clap_entry{abi::kHostVersion, entry_init, entry_deinit, entry_get_factory};
#endif
#endif
}
