#include "tessaphon/clap_host/registry.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "plugin_resolution.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::clap_host {

namespace {

constexpr std::string_view kClapRegistryTarget = "tessaphon_clap_host::registry";
constexpr std::string_view kClapPrefix = "clap:";

struct ClapRegistry {
  std::mutex lock;
  std::optional<std::vector<ClapPluginInfo>> list;
  std::unordered_map<std::string, std::unique_ptr<const ClapDescriptor>> descriptors;
  std::unordered_set<std::string> failed;
};

ClapRegistry& clap_registry() {
  static auto* registry = new ClapRegistry;  // descriptors handed out must outlive every user
  return *registry;
}

std::string lower_name(std::string_view name) {
  std::string out;
  std::size_t pos = 0;
  while (pos < name.size())
    base::append_utf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(base::decode_utf8(name, pos)))));
  return out;
}

ClapPluginInfo clap_info_from_description(ClapPluginDescription description, const std::filesystem::path& path) {
  ClapPluginInfo info;
  info.id = std::string(kClapPrefix) + description.id;
  info.plugin_id = std::move(description.id);
  info.name = std::move(description.name);
  info.vendor = std::move(description.vendor);
  info.version = std::move(description.version);
  info.description = std::move(description.description);
  info.features = std::move(description.features);
  info.category = clap_category_from_features(info.features);
  info.is_instrument = std::any_of(info.features.begin(), info.features.end(),
                                   [](const std::string& f) { return base::ascii_lower(f) == "instrument"; });
  info.path = path;
  return info;
}

std::vector<ClapPluginInfo> clap_build_list() {
  std::vector<ClapPluginInfo> list;
  for (const auto& candidate : clap_collect_candidates(clap_search_folders())) {
    auto infos = clap_describe_file(candidate);
    if (!infos) {
      log::warn(kClapRegistryTarget, "{}", to_text(infos.error()));
      continue;
    }
    for (ClapPluginInfo& info : *infos) {
      const bool known = std::any_of(list.begin(), list.end(), [&](const ClapPluginInfo& i) { return i.id == info.id; });
      if (!known) list.push_back(std::move(info));
    }
  }
  std::vector<std::pair<std::string, std::size_t>> keys;
  for (std::size_t i = 0; i < list.size(); ++i) keys.emplace_back(lower_name(list[i].name), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ClapPluginInfo> sorted;
  sorted.reserve(list.size());
  for (const auto& [key, index] : keys) sorted.push_back(std::move(list[index]));
  return sorted;
}

const std::vector<ClapPluginInfo>& clap_ensure_list(ClapRegistry& r) {
  if (!r.list) r.list = clap_build_list();
  return *r.list;
}

}  // namespace

bool is_clap_identifier(std::string_view id) {
  return id.size() > kClapPrefix.size() && id.starts_with(kClapPrefix) &&
         id.substr(kClapPrefix.size()).find('\0') == std::string_view::npos;
}

std::expected<std::vector<ClapPluginInfo>, ClapHostError> clap_describe_file(const std::filesystem::path& path) {
  auto module = load_clap_plugin(path.string());
  if (!module) return std::unexpected(module.error());
  std::vector<ClapPluginInfo> infos;
  for (ClapPluginDescription& description : read_plugin_descriptions(**module))
    infos.push_back(clap_info_from_description(std::move(description), path));
  return infos;
}

std::vector<ClapPluginInfo> clap_list_plugins() {
  ClapRegistry& r = clap_registry();
  std::lock_guard guard(r.lock);
  return clap_ensure_list(r);
}

std::optional<std::vector<ClapPluginInfo>> clap_scanned_plugins() {
  ClapRegistry& r = clap_registry();
  std::lock_guard guard(r.lock);
  return r.list;
}

std::vector<ClapPluginInfo> clap_rescan_plugins() {
  ClapRegistry& r = clap_registry();
  std::lock_guard guard(r.lock);
  r.list.reset();
  r.failed.clear();
  return clap_ensure_list(r);
}

std::expected<ResolvedPlugin, ClapHostError> clap_resolve_plugin(std::string_view id) {
  if (!is_clap_identifier(id)) return std::unexpected(clap_not_found_error(std::string(id)));
  const std::string plugin_id(id.substr(kClapPrefix.size()));
  ClapRegistry& r = clap_registry();
  ClapPluginInfo info;
  {
    std::lock_guard guard(r.lock);
    if (r.failed.contains(std::string(id))) return std::unexpected(clap_create_error(plugin_id, "failed before"));
    const auto& list = clap_ensure_list(r);
    const auto it = std::find_if(list.begin(), list.end(), [&](const ClapPluginInfo& i) { return i.id == id; });
    if (it == list.end()) return std::unexpected(clap_not_found_error(std::string(id)));
    info = *it;
  }
  std::expected<std::unique_ptr<ClapPluginHandle>, ClapHostError> handle = std::unexpected(ClapHostError{});
  if (auto module = load_clap_plugin(info.path.string())) {
    handle = create_clap_plugin(std::move(*module), plugin_id);
  } else {
    handle = std::unexpected(module.error());
  }
  std::lock_guard guard(r.lock);
  if (!handle) {
    r.failed.insert(std::string(id));
    return std::unexpected(handle.error());
  }
  auto& descriptor = r.descriptors[std::string(id)];
  if (!descriptor) descriptor = make_clap_descriptor(info, collect_clap_params(**handle), **handle);
  return ResolvedPlugin{std::move(*handle), descriptor.get()};
}

const dsp::PluginDescriptor* clap_lookup_plugin(std::string_view id) {
  if (!is_clap_identifier(id)) return nullptr;
  ClapRegistry& r = clap_registry();
  {
    std::lock_guard guard(r.lock);
    if (const auto it = r.descriptors.find(std::string(id)); it != r.descriptors.end()) return &it->second->descriptor;
    if (r.failed.contains(std::string(id))) return nullptr;
  }
  auto resolved = clap_resolve_plugin(id);
  if (!resolved) return nullptr;
  return &resolved->descriptor->descriptor;
}

}  // namespace tessaphon::clap_host
