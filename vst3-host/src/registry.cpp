#include "tessaphon/vst3_host/registry.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "plugin_creation.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/log/log.hpp"
#include "vst3_text.hpp"

namespace tessaphon::vst3_host {

namespace {

constexpr std::string_view kRegistryTarget = "tessaphon_vst3_host::registry";
constexpr std::string_view kHostTarget = "tessaphon_vst3_host";
constexpr std::int32_t kMaxClasses = 1024;
constexpr std::size_t kMaxSubCategories = 32;

struct Registry {
  std::mutex lock;
  std::optional<std::vector<Vst3PluginInfo>> plugins;  // none until the first scan
  std::map<std::string, std::shared_ptr<const Vst3Descriptor>, std::less<>> descriptors;
  std::set<std::string, std::less<>> failed;
};

Registry& registry() {
  static auto* instance = new Registry;  // used by exit-time code; never destroyed
  return *instance;
}

std::vector<std::string> split_sub_categories(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size() && pieces.size() < kMaxSubCategories) {
    const auto bar = text.find('|', start);
    const std::string piece = field_text(text.data() + start, (bar == std::string::npos ? text.size() : bar) - start);
    if (!piece.empty()) pieces.push_back(piece);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return pieces;
}

struct ClassEntry {
  std::string category;
  std::string name;
  std::string vendor;
  std::string version;
  std::string sdk_version;
  std::string sub_categories;
  abi::Uid cid{};
};

template <std::size_t N>
std::string text_of(const char (&field)[N]) {
  return field_text(field, N);
}

std::vector<ClassEntry> enumerate_classes(abi::IPluginFactory* factory) {
  std::vector<ClassEntry> entries;
  const std::int32_t count = std::clamp(factory->countClasses(), 0, kMaxClasses);
  auto factory2 = ComPtr<abi::IPluginFactory2>::adopt(abi::query<abi::IPluginFactory2>(factory));
  std::string factory_vendor;
  abi::PFactoryInfo factory_info{};
  if (factory->getFactoryInfo(&factory_info) == abi::kResultOk) factory_vendor = text_of(factory_info.vendor);
  for (std::int32_t index = 0; index < count; ++index) {
    ClassEntry entry;
    abi::PClassInfo2 info2{};
    if (factory2 && factory2->getClassInfo2(index, &info2) == abi::kResultOk) {
      std::copy_n(info2.cid, 16, entry.cid.begin());
      entry.category = text_of(info2.category);
      entry.name = text_of(info2.name);
      entry.sub_categories = text_of(info2.subCategories);
      entry.vendor = text_of(info2.vendor);
      if (entry.vendor.empty()) entry.vendor = factory_vendor;
      entry.version = text_of(info2.version);
      entry.sdk_version = text_of(info2.sdkVersion);
    } else {
      abi::PClassInfo info{};
      if (factory->getClassInfo(index, &info) != abi::kResultOk) continue;
      std::copy_n(info.cid, 16, entry.cid.begin());
      entry.category = text_of(info.category);
      entry.name = text_of(info.name);
      entry.vendor = factory_vendor;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

const std::vector<Vst3PluginInfo>& scanned_list_locked(Registry& r) {
  if (!r.plugins) r.plugins = scan_registry(vst3_search_folders());
  return *r.plugins;
}

}  // namespace

std::expected<std::vector<Vst3PluginInfo>, Vst3Error> describe_bundle(const std::filesystem::path& bundle) {
  auto module = vst3_load_module(bundle);
  if (!module) return std::unexpected(module.error());
  std::vector<Vst3PluginInfo> infos;
  for (const ClassEntry& entry : enumerate_classes((*module)->factory)) {
    if (entry.category != abi::kVstAudioEffectClass) continue;
    Vst3PluginInfo info;
    info.class_id = class_id_text(entry.cid);
    info.id = "vst3:" + info.class_id;
    info.name = entry.name.empty() ? "VST3 plugin" : entry.name;
    info.vendor = entry.vendor;
    info.version = entry.version;
    info.sdk_version = entry.sdk_version;
    info.sub_categories = split_sub_categories(entry.sub_categories);
    info.category = class_category(info.sub_categories);
    info.is_instrument =
        !info.sub_categories.empty() && base::ascii_lower(info.sub_categories.front()) == "instrument";
    info.path = bundle;
    infos.push_back(std::move(info));
  }
  return infos;
}

std::vector<Vst3PluginInfo> scan_registry(std::span<const std::filesystem::path> folders) {
  std::vector<Vst3PluginInfo> list;
  std::set<std::string> ids;
  for (const auto& bundle : scan_bundles(folders)) {
    auto described = describe_bundle(bundle);
    if (!described) {
      log::warn(kRegistryTarget, "{}", to_text(described.error()));
      continue;
    }
    for (Vst3PluginInfo& info : *described) {
      if (ids.insert(info.id).second) list.push_back(std::move(info));
    }
  }
  std::stable_sort(list.begin(), list.end(), [](const Vst3PluginInfo& a, const Vst3PluginInfo& b) {
    return lowercase_name(a.name) < lowercase_name(b.name);
  });
  return list;
}

std::vector<Vst3PluginInfo> vst3_list_plugins() {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  return scanned_list_locked(r);
}

std::optional<std::vector<Vst3PluginInfo>> vst3_cached_plugins() {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  return r.plugins;
}

std::vector<Vst3PluginInfo> vst3_rescan_plugins() {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  r.plugins.reset();
  r.failed.clear();
  return scanned_list_locked(r);
}

std::expected<CreatedInstance, Vst3Error> vst3_create_instance(std::string_view id) {
  const auto class_id = parse_plugin_id(id);
  if (!class_id) return std::unexpected(not_found_error(std::string(id)));
  Registry& r = registry();
  Vst3PluginInfo info;
  {
    std::lock_guard guard(r.lock);
    if (r.failed.contains(id)) return std::unexpected(create_error(std::string(id), "failed before"));
    const auto& list = scanned_list_locked(r);
    const auto it = std::find_if(list.begin(), list.end(), [&](const Vst3PluginInfo& i) { return i.id == id; });
    if (it == list.end()) return std::unexpected(not_found_error(std::string(id)));
    info = *it;
  }
  std::expected<std::unique_ptr<Vst3Instance>, Vst3Error> instance = std::unexpected(Vst3Error{});
  if (auto module = vst3_load_module(info.path)) {
    instance = create_component(std::move(*module), *class_id);
  } else {
    instance = std::unexpected(module.error());
  }
  std::lock_guard guard(r.lock);
  if (!instance) {
    r.failed.insert(std::string(id));
    return std::unexpected(instance.error());
  }
  auto& descriptor = r.descriptors[info.id];
  if (!descriptor) descriptor = make_vst3_descriptor(info, visible_param_specs((*instance)->controller()));
  return CreatedInstance{std::move(*instance), descriptor};
}

const dsp::PluginDescriptor* vst3_lookup_plugin(std::string_view id) {
  if (!parse_plugin_id(id)) return nullptr;
  Registry& r = registry();
  {
    std::lock_guard guard(r.lock);
    if (const auto it = r.descriptors.find(id); it != r.descriptors.end()) return &it->second->descriptor;
    if (r.failed.contains(id)) return nullptr;
  }
  auto created = vst3_create_instance(id);
  if (!created) return nullptr;
  return &created->descriptor->descriptor;  // the registry keeps the descriptor for good
}

std::expected<std::unique_ptr<Vst3Plugin>, Vst3Error> create_vst3_plugin(std::string_view id) {
  auto created = vst3_create_instance(id);
  if (!created) return std::unexpected(created.error());
  auto plugin = std::make_unique<Vst3Plugin>(std::move(created->instance), std::move(created->descriptor));
  plugin->prepare(1024, 2, 48000.0f);
  return plugin;
}

dsp::PluginBox instantiate_vst3(std::string_view id) {
  if (!parse_plugin_id(id)) return nullptr;
  auto plugin = create_vst3_plugin(id);
  if (!plugin) {
    log::warn(kHostTarget, "{}", to_text(plugin.error()));
    return nullptr;
  }
  return std::move(*plugin);
}

}  // namespace tessaphon::vst3_host
