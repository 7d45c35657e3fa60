#include <algorithm>
#include <string>
#include <system_error>

#include "tessaphon/base/folder_walk.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/clap_host/registry.hpp"

namespace tessaphon::clap_host {

namespace {

constexpr std::size_t kClapScanBudget = 100'000;
constexpr int kMaxClapScanDepth = 8;
constexpr std::size_t kMaxClapCandidates = 4096;


bool has_clap_extension(const std::filesystem::path& name) {
  const std::string text = name.string();
  const auto dot = text.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string_view extension = std::string_view(text).substr(dot + 1);
  return base::is_valid_utf8(extension) && base::ascii_lower(extension) == "clap";
}

// Compares component by component, each component byte by byte; the root sorts first.
bool path_less(const std::filesystem::path& a, const std::filesystem::path& b) {
  return a.compare(b) < 0;
}

std::optional<std::filesystem::path> absolute_folder(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::filesystem::path path{std::string(text)};
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

std::vector<std::filesystem::path> clap_search_folders() {
  std::vector<std::filesystem::path> folders;
  if (const auto home = base::env_bytes("HOME")) {
    if (const auto folder = absolute_folder(*home)) folders.push_back(*folder / ".clap");
  }
  folders.emplace_back("/usr/lib/clap");
  folders.emplace_back("/usr/local/lib/clap");
  if (const auto list = base::env_bytes("CLAP_PATH")) {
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

std::vector<std::filesystem::path> clap_collect_candidates(std::span<const std::filesystem::path> folders) {
  base::FolderWalk walk{{}, kClapScanBudget, kMaxClapCandidates, kMaxClapScanDepth};
  for (const auto& folder : folders) {
    auto name = folder.filename();
    if (name.empty()) name = folder.parent_path().filename();
    if (has_clap_extension(name)) {
      if (base::exists_following_links(folder)) walk.found.push_back(folder);
    } else {
      base::walk_folder(walk, folder, 0, has_clap_extension);
    }
  }
  std::stable_sort(walk.found.begin(), walk.found.end(), path_less);
  walk.found.erase(std::unique(walk.found.begin(), walk.found.end(),
                               [](const auto& a, const auto& b) { return a.compare(b) == 0; }),
                   walk.found.end());
  if (walk.found.size() > kMaxClapCandidates) walk.found.resize(kMaxClapCandidates);
  return walk.found;
}

PluginCategory clap_category_from_features(std::span<const std::string> features) {
  const auto any = [&](std::initializer_list<std::string_view> words) {
    return std::any_of(features.begin(), features.end(), [&](const std::string& feature) {
      const std::string lower = base::ascii_lower(feature);
      return std::find(words.begin(), words.end(), lower) != words.end();
    });
  };
  if (any({"instrument", "synthesizer", "sampler", "drum", "drum-machine"})) return PluginCategory::Instrument;
  if (any({"equalizer", "filter"})) return PluginCategory::Eq;
  if (any({"compressor", "limiter", "expander", "gate", "de-esser", "transient-shaper"})) return PluginCategory::Dynamics;
  if (any({"reverb"})) return PluginCategory::Reverb;
  if (any({"delay"})) return PluginCategory::Delay;
  if (any({"chorus", "flanger", "phaser", "tremolo"})) return PluginCategory::Modulation;
  if (any({"distortion"})) return PluginCategory::Harmonic;
  if (any({"pitch-shifter", "pitch-correction"})) return PluginCategory::PitchShift;
  return PluginCategory::Other;
}

std::string clap_short_name(std::string_view name) {
  std::size_t pos = 0;
  for (int count = 0; count < 8 && pos < name.size(); ++count) (void)base::decode_utf8(name, pos);
  return std::string(name.substr(0, pos));
}

}  // namespace tessaphon::clap_host
