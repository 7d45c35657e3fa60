#include <unicode/uchar.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

#include "tessaphon/base/utf8.hpp"
#include "plugin_creation.hpp"
#include "tessaphon/vst3_host/registry.hpp"

namespace tessaphon::vst3_host {

namespace {

constexpr std::size_t kScanEntryBudget = 100'000;
constexpr int kMaxScanDepth = 8;
constexpr std::size_t kMaxBundles = 4096;

struct ScanState {
  std::vector<std::filesystem::path> bundles;
  std::size_t budget = kScanEntryBudget;
};

bool is_bundle_name(const std::filesystem::path& name) {
  const std::string text = name.string();
  if (text == "..") return false;
  const auto dot = text.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  return base::ascii_lower(std::string_view(text).substr(dot + 1)) == "vst3";
}

bool readable(const std::filesystem::path& path) {
  std::error_code error;
  (void)std::filesystem::status(path, error);
  return !error;
}

void walk_bundle_folder(const std::filesystem::path& folder, int depth, ScanState& state) {
  if (depth > kMaxScanDepth || state.bundles.size() >= kMaxBundles) return;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;
    if (state.budget == 0 || state.bundles.size() >= kMaxBundles) return;
    --state.budget;
    const std::filesystem::path path = it->path();
    std::error_code status_error;
    const auto status = std::filesystem::status(path, status_error);
    if (status_error) continue;
    if (is_bundle_name(path.filename())) {
      state.bundles.push_back(path);
    } else if (std::filesystem::is_directory(status)) {
      walk_bundle_folder(path, depth + 1, state);
    }
  }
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
  ScanState state;
  for (const auto& folder : folders) {
    auto name = folder.filename();
    if (name.empty()) name = folder.parent_path().filename();
    if (is_bundle_name(name) && readable(folder)) {
      state.bundles.push_back(folder);
    } else {
      walk_bundle_folder(folder, 0, state);
    }
  }
  std::sort(state.bundles.begin(), state.bundles.end());
  state.bundles.erase(std::unique(state.bundles.begin(), state.bundles.end()), state.bundles.end());
  if (state.bundles.size() > kMaxBundles) state.bundles.resize(kMaxBundles);
  return state.bundles;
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
