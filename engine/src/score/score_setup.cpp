#include "tessaphon/engine/score/score_setup.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace tessaphon::engine {

namespace {

constexpr std::string_view kTitlePrefix = "score.title=";
constexpr std::string_view kComposerPrefix = "score.composer=";
constexpr std::string_view kBarsKey = "score.bars_per_system";
constexpr std::string_view kHideNames = "score.hide_names";

std::optional<std::string> flag_text(const tssn::EditState& edit, std::string_view prefix) {
  const auto at = edit.flags.lower_bound(prefix);
  if (at == edit.flags.end() || !at->starts_with(prefix)) return std::nullopt;
  return at->substr(prefix.size());
}

void erase_prefixed(tssn::EditState& edit, std::string_view prefix) {
  std::erase_if(edit.flags, [&](const std::string& flag) { return flag.starts_with(prefix); });
}

}  // namespace

std::uint32_t clamp_bars_per_system(double value) {
  if (!std::isfinite(value)) return 4;
  return static_cast<std::uint32_t>(std::trunc(std::clamp(value, 1.0, 16.0)));
}

ScoreSetup read_score_setup(const tssn::Session& session) {
  const tssn::EditState& edit = session.edit;
  ScoreSetup setup;
  setup.title = flag_text(edit, kTitlePrefix).value_or(session.name);
  setup.composer = flag_text(edit, kComposerPrefix).value_or(std::string());
  const auto bars = edit.values.find(kBarsKey);
  setup.bars_per_system = bars == edit.values.end() ? 4 : clamp_bars_per_system(bars->second);
  setup.show_track_names = !edit.flags.contains(kHideNames);
  return setup;
}

void write_score_setup(const ScoreSetup& setup, tssn::Session& session) {
  tssn::EditState& edit = session.edit;
  erase_prefixed(edit, kTitlePrefix);
  erase_prefixed(edit, kComposerPrefix);
  edit.flags.insert(std::string(kTitlePrefix) + setup.title);
  edit.flags.insert(std::string(kComposerPrefix) + setup.composer);
  edit.values.insert_or_assign(std::string(kBarsKey),
                               static_cast<double>(std::clamp<std::uint32_t>(setup.bars_per_system, 1, 16)));
  if (setup.show_track_names)
    edit.flags.erase(std::string(kHideNames));
  else
    edit.flags.insert(std::string(kHideNames));
}

}  // namespace tessaphon::engine
