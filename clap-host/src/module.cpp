#include "tessaphon/clap_host/module.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::clap_host {

namespace {

constexpr std::uint32_t kMaxFactoryPlugins = 1024;
constexpr std::size_t kMaxFeatures = 64;

struct ModuleCache {
  std::mutex lock;
  std::map<std::filesystem::path, ClapModuleRef> modules;
};

ModuleCache& module_cache() {
  static auto* cache = new ModuleCache;  // loaded modules stay loaded until the process ends
  return *cache;
}

// The path with the empty components of repeated and trailing separators left out.
std::filesystem::path cache_key(std::string_view text) {
  const std::filesystem::path path{std::string(text)};
  std::filesystem::path key;
  for (const auto& part : path) {
    if (!part.empty()) key /= part;
  }
  return key;
}

std::string loader_error() {
  const char* text = dlerror();
  return text == nullptr ? std::string() : std::string(text);
}

// The last component up to its last dot; ".x" and ".." stay whole.
std::string path_stem(const std::string& name) {
  if (name == "..") return name;
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

bool is_regular(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

ClapModule::~ClapModule() {
  if (entry.deinit != nullptr) entry.deinit();
  if (library != nullptr) dlclose(library);
}

std::optional<std::string> plugin_text(const char* text) {
  if (text == nullptr) return std::nullopt;
  return base::to_utf8_lossy(text);
}

std::string plugin_field_text(const char* field, std::size_t size) {
  const auto end = std::find(field, field + size, '\0');
  return base::to_utf8_lossy(std::string_view(field, static_cast<std::size_t>(end - field)));
}

std::optional<std::filesystem::path> find_loadable_binary(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error) return std::nullopt;
  if (std::filesystem::is_regular_file(status)) return path;
  if (!std::filesystem::is_directory(status)) return std::nullopt;
  std::filesystem::path trimmed = path;
  if (!trimmed.has_filename() && trimmed.has_parent_path()) trimmed = trimmed.parent_path();
  const auto folder = path / "Contents" / "MacOS";
  const std::string last = trimmed.filename().string();
  if (!last.empty() && last != "." && last != "..") {
    const auto candidate = folder / path_stem(last);
    if (is_regular(candidate)) return candidate;
  }
  std::vector<std::filesystem::path> files;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return std::nullopt;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;
    if (is_regular(it->path())) files.push_back(it->path());
  }
  if (files.empty()) return std::nullopt;
  return *std::min_element(files.begin(), files.end());
}

std::expected<ClapModuleRef, ClapHostError> load_clap_plugin(std::string_view path) {
  ModuleCache& cache = module_cache();
  std::lock_guard guard(cache.lock);
  const auto key = cache_key(path);
  if (const auto found = cache.modules.find(key); found != cache.modules.end()) return found->second;
  const auto fail = [&](std::string message) { return std::unexpected(clap_load_error(std::string(path), std::move(message))); };
  const auto binary = find_loadable_binary(std::filesystem::path(std::string(path)));
  if (!binary) return fail("no loadable binary");
  void* library = dlopen(binary->c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    std::string text = loader_error();
    return fail(text.empty() ? "dlopen failed, but system did not report the error" : text);
  }
  const auto close_and_fail = [&](std::string message) {
    dlclose(library);
    return fail(std::move(message));
  };
  (void)dlerror();
  const auto* exported = static_cast<const abi::PluginEntry*>(dlsym(library, "clap_entry"));
  if (exported == nullptr) {
    const std::string text = loader_error();
    if (!text.empty()) return close_and_fail("not a CLAP plugin (no clap_entry): " + text);
    return close_and_fail("null clap_entry");
  }
  const abi::PluginEntry entry = *exported;
  if (entry.clap_version.major == 0) {
    return close_and_fail("unsupported CLAP version " + std::to_string(entry.clap_version.major) + "." +
                          std::to_string(entry.clap_version.minor));
  }
  if (entry.init == nullptr || entry.get_factory == nullptr) return close_and_fail("incomplete clap_entry");
  const std::string path_text = base::to_utf8_lossy(path);
  if (path_text.find('\0') != std::string::npos) return close_and_fail("path contains NUL");
  if (!entry.init(path_text.c_str())) return close_and_fail("clap_entry.init failed");
  const auto* factory = static_cast<const abi::PluginFactory*>(entry.get_factory(abi::kPluginFactoryId));
  if (factory == nullptr) {
    if (entry.deinit != nullptr) entry.deinit();
    return close_and_fail("no plugin factory");
  }
  auto module = std::make_shared<ClapModule>();
  module->entry = entry;
  module->factory = factory;
  module->library = library;
  cache.modules.emplace(key, module);
  return module;
}

std::vector<ClapPluginDescription> read_plugin_descriptions(const ClapModule& module) {
  std::vector<ClapPluginDescription> out;
  const abi::PluginFactory* factory = module.factory;
  if (factory == nullptr || factory->get_plugin_count == nullptr || factory->get_plugin_descriptor == nullptr) return out;
  const std::uint32_t count = std::min(factory->get_plugin_count(factory), kMaxFactoryPlugins);
  for (std::uint32_t index = 0; index < count; ++index) {
    const abi::PluginDescriptor* desc = factory->get_plugin_descriptor(factory, index);
    if (desc == nullptr || desc->id == nullptr) continue;
    ClapPluginDescription d;
    d.id = *plugin_text(desc->id);
    if (d.id.empty()) continue;
    d.name = plugin_text(desc->name).value_or(d.id);
    d.vendor = plugin_text(desc->vendor).value_or("");
    d.version = plugin_text(desc->version).value_or("");
    d.description = plugin_text(desc->description).value_or("");
    if (desc->features != nullptr) {
      for (std::size_t i = 0; i < kMaxFeatures && desc->features[i] != nullptr; ++i)
        d.features.push_back(*plugin_text(desc->features[i]));
    }
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace tessaphon::clap_host
