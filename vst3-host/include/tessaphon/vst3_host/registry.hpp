#pragma once
// The VST3 registry: the plug-in classes found in the VST3 search paths, scanned on first use and
// kept under a lock for the life of the process.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tessaphon/vst3_host/plugin_category.hpp"

namespace tessaphon::vst3_host {

// One scanned plug-in class, fields in the order they are written.
struct Vst3PluginInfo {
  std::string id;  // "vst3:" followed by the class identifier in hexadecimal
  std::string class_id;
  std::string name;
  std::string vendor;
  std::string version;
  std::string sdk_version;
  std::vector<std::string> sub_categories;
  PluginCategory category = PluginCategory::Other;
  bool is_instrument = false;
  std::filesystem::path path;  // the bundle or module on disk
  friend bool operator==(const Vst3PluginInfo&, const Vst3PluginInfo&) = default;
};

// Walks the search paths and describes every plug-in class found.
using Vst3Scanner = std::function<std::vector<Vst3PluginInfo>()>;

// A copy of the known plug-ins in registry order; the first call scans.
std::vector<Vst3PluginInfo> vst3_list_plugins();

// Forgets the cached list, scans again and returns a copy of the new list.
std::vector<Vst3PluginInfo> vst3_rescan_plugins();

// Replaces the scanner and forgets the cached list. Loading and describing plug-in modules is not
// built yet: until it is, the built-in scanner finds nothing, and this is how a caller (a test)
// supplies plug-ins.
void set_vst3_scanner(Vst3Scanner scanner);

}  // namespace tessaphon::vst3_host
