#pragma once
// The CLAP registry: the plug-ins found in the CLAP search folders, scanned on first use and kept
// under one lock for the life of the process, with the descriptors of the plug-ins made so far and
// the identifiers whose creation failed since the last rescan.
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/clap_host/error.hpp"
#include "tessaphon/dsp/plugins/plugin_instance.hpp"

namespace tessaphon::clap_host {

using dsp::PluginCategory;

// One scanned plug-in, fields in the order they are written.
struct ClapPluginInfo {
  std::string id;  // "clap:" followed by plugin_id
  std::string plugin_id;
  std::string name;
  std::string vendor;
  std::string version;
  std::string description;
  std::vector<std::string> features;
  PluginCategory category = PluginCategory::Other;
  bool is_instrument = false;  // one feature is "instrument"
  std::filesystem::path path;  // the plug-in file or folder it was read from
  friend bool operator==(const ClapPluginInfo&, const ClapPluginInfo&) = default;
};

// A copy of the known plug-ins in name order; the first call scans.
std::vector<ClapPluginInfo> clap_list_plugins();
// The known plug-ins when a scan has happened; never scans.
std::optional<std::vector<ClapPluginInfo>> clap_scanned_plugins();
// Forgets the list and the failed identifiers, scans again and returns a copy of the new list.
// Descriptors handed out stay as they are.
std::vector<ClapPluginInfo> clap_rescan_plugins();

// The descriptor of a plug-in, made once per identifier (creating the plug-in once); null when the
// identifier is not a "clap:" one, unknown or failed before. It lives for the rest of the process.
const dsp::PluginDescriptor* clap_lookup_plugin(std::string_view id);

// A new plug-in for a "clap:" identifier, prepared for 1024 frames, 2 channels and 48000 Hz; null
// (with a logged warning) when it cannot be made.
dsp::PluginBox instantiate_clap(std::string_view id);

// Where plug-ins are looked for, in order: ~/.clap, /usr/lib/clap, /usr/local/lib/clap, then the
// entries of CLAP_PATH. An empty or relative HOME or CLAP_PATH entry is left out: it would load
// code from whatever folder the program was started in.
std::vector<std::filesystem::path> clap_search_folders();

// Files and folders named *.clap (any case) in the folders, folders walked 8 levels down, sorted
// by path component by component, without repeats, at most 4096.
std::vector<std::filesystem::path> clap_collect_candidates(std::span<const std::filesystem::path> folders);

PluginCategory clap_category_from_features(std::span<const std::string> features);

// The first 8 characters of a name.
std::string clap_short_name(std::string_view name);

}  // namespace tessaphon::clap_host
