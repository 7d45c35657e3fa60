#include "tessaphon/vst3_host/registry.hpp"

#include <mutex>
#include <optional>
#include <utility>

namespace tessaphon::vst3_host {

namespace {

struct Registry {
  std::mutex lock;
  Vst3Scanner scanner = [] { return std::vector<Vst3PluginInfo>{}; };
  std::optional<std::vector<Vst3PluginInfo>> plugins;  // none until the first scan
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

std::vector<Vst3PluginInfo> vst3_list_plugins() {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  if (!r.plugins) r.plugins = r.scanner();
  return *r.plugins;
}

std::vector<Vst3PluginInfo> vst3_rescan_plugins() {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.plugins = r.scanner();
  return *r.plugins;
}

void set_vst3_scanner(Vst3Scanner scanner) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.scanner = std::move(scanner);
  r.plugins.reset();
}

}  // namespace tessaphon::vst3_host
