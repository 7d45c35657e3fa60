#include <unicode/uchar.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

#include "tessaphon/base/folder_walk.hpp"
#include "tessaphon/base/utf8.hpp"
#include "plugin_creation.hpp"
#include "tessaphon/vst3_host/registry.hpp"

namespace tessaphon::vst3_host {

namespace {

constexpr std::size_t kScanEntryBudget = 100'000;
constexpr int kMaxScanDepth = 8;
constexpr std::size_t kMaxBundles = 4096;


bool is_bundle_name(const std::filesystem::path& name) {
  const std::string text = name.string();
  if (text == "..") return false;
  const auto dot = text.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  return base::ascii_lower(std::string_view(text).substr(dot + 1)) == "vst3";
}


// An absolute folder from the environment, or nothing.
std::optional<std::filesystem::path> absolute_folder(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::filesystem::path path{std::string(text)};
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

std::vector<std::filesystem::path> vst3_search_folders() {
  std::vector<std::filesystem::path> folders;
  if (const auto home = base::env_bytes("HOME")) {
    if (const auto folder = absolute_folder(*home)) folders.push_back(*folder / ".vst3");
  }
  for (const char* system : {"/usr/lib64/vst3", "/usr/lib/vst3", "/usr/local/lib64/vst3", "/usr/local/lib/vst3"}) {
    folders.emplace_back(system);
  }
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && exe.has_parent_path()) folders.push_back(exe.parent_path() / "vst3");
  if (const auto list = base::env_bytes("VST3_PATH")) {
    std::string_view rest = *list;
    while (true) {
      const auto colon = rest.find(':');
      if (const auto folder = absolute_folder(rest.substr(0, colon))) folders.push_back(*folder);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return folders;
}

std::vector<std::filesystem::path> scan_bundles(std::span<const std::filesystem::path> folders) {
  base::FolderWalk state{{}, kScanEntryBudget, kMaxBundles, kMaxScanDepth};
  for (const auto& folder : folders) {
    auto name = folder.filename();
    if (name.empty()) name = folder.parent_path().filename();
    if (is_bundle_name(name) && base::exists_following_links(folder)) {
      state.found.push_back(folder);
    } else {
      base::walk_folder(state, folder, 0, is_bundle_name);
    }
  }
  std::sort(state.found.begin(), state.found.end());
  state.found.erase(std::unique(state.found.begin(), state.found.end()), state.found.end());
  if (state.found.size() > kMaxBundles) state.found.resize(kMaxBundles);
  return state.found;
}

PluginCategory class_category(std::span<const std::string> pieces) {
  if (pieces.empty()) return PluginCategory::Other;
  const auto lower = [](const std::string& piece) { return base::ascii_lower(piece); };
  if (lower(pieces.front()) == "instrument") return PluginCategory::Instrument;
  const auto any = [&](std::string_view word) {
    return std::any_of(pieces.begin(), pieces.end(), [&](const std::string& p) { return lower(p) == word; });
  };
  if (any("filter") || any("eq")) return PluginCategory::Eq;
  if (any("dynamics")) return PluginCategory::Dynamics;
  if (any("reverb")) return PluginCategory::Reverb;
  if (any("delay")) return PluginCategory::Delay;
  if (any("modulation")) return PluginCategory::Modulation;
  if (any("distortion")) return PluginCategory::Harmonic;
  if (any("pitch shift")) return PluginCategory::PitchShift;
  return PluginCategory::Other;
}

// Unicode lowercase by code point, for the registry's name order.
std::string lowercase_name(std::string_view name) {
  std::string out;
  std::size_t pos = 0;
  while (pos < name.size()) base::append_utf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(base::decode_utf8(name, pos)))));
  return out;
}

}  // namespace tessaphon::vst3_host
