#pragma once
// The VST3 registry: the plug-in classes found in the VST3 search folders, scanned on first use
// and kept under a lock for the life of the process, with the descriptors of the plug-ins made so
// far and the plug-ins whose creation failed since the last rescan.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_instance.hpp"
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

// A copy of the known plug-ins in name order; the first call scans.
std::vector<Vst3PluginInfo> vst3_list_plugins();
// The known plug-ins when a scan has happened; never scans.
std::optional<std::vector<Vst3PluginInfo>> vst3_cached_plugins();
// Forgets the list and the failed plug-ins, scans again and returns a copy of the new list.
std::vector<Vst3PluginInfo> vst3_rescan_plugins();

// The descriptor of a plug-in, made once per id (creating the plug-in once); null when the id is
// invalid, unknown or failed before. It lives for the rest of the process.
const dsp::PluginDescriptor* vst3_lookup_plugin(std::string_view id);

// A new plug-in for the id, prepared for 1024 frames, 2 channels and 48000 Hz; null (with a
// logged warning) when it cannot be made.
dsp::PluginBox instantiate_vst3(std::string_view id);

// Where plug-ins are looked for, in order: ~/.vst3, the system folders, "vst3" beside the
// executable, then the entries of VST3_PATH. A HOME or VST3_PATH entry that is empty or relative
// is left out: it would load code from whatever folder the program was started in.
std::vector<std::filesystem::path> vst3_search_folders();

// The bundles (names ending in .vst3 in any case) in the folders, at most nine levels down,
// sorted and without repeats.
std::vector<std::filesystem::path> scan_bundles(std::span<const std::filesystem::path> folders);

// The category a class's subcategory pieces give.
PluginCategory class_category(std::span<const std::string> pieces);

}  // namespace tessaphon::vst3_host
