#include "tessaphon/engine/cmd/view/ruler_order.hpp"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kRulerRanks[] = {"bars_beats", "min_secs", "timecode", "feet_frames",
                                            "samples",    "tempo",    "meter",    "markers",
                                            "key",        "chords"};

constexpr std::string_view kToggleRanks[] = {
    "bars_beats", "min_secs", "timecode", "timecode2", "feet_frames", "samples",  "tempo",   "meter",
    "key",        "chords",   "markers",  "markers2",  "markers3",    "markers4", "markers5"};

void sort_by_rank(std::vector<std::string>& rulers, std::span<const std::string_view> ranks,
                  std::ptrdiff_t unranked) {
  const auto rank = [&](const std::string& name) {
    const auto at = std::find(ranks.begin(), ranks.end(), name);
    return at == ranks.end() ? unranked : at - ranks.begin();
  };
  std::stable_sort(rulers.begin(), rulers.end(),
                   [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
}

}  // namespace

void sort_rulers(std::vector<std::string>& rulers) { sort_by_rank(rulers, kRulerRanks, -1); }

void sort_toggled_rulers(std::vector<std::string>& rulers) {
  sort_by_rank(rulers, kToggleRanks, std::ssize(kToggleRanks));
}

void set_ruler_shown(std::vector<std::string>& rulers, std::string_view name, bool shown) {
  std::erase(rulers, name);
  if (!shown) return;
  rulers.emplace_back(name);
  sort_toggled_rulers(rulers);
  rulers.erase(std::unique(rulers.begin(), rulers.end()), rulers.end());
}

std::expected<Json, CommandError> toggle_ruler(Engine& engine, const Json& params, std::string_view name) {
  auto& rulers = engine.session_mut().edit.rulers;
  const Json* given = param_get(params, "visible");
  const bool visible = given != nullptr && given->is_boolean()
                           ? given->get<bool>()
                           : std::find(rulers.begin(), rulers.end(), name) == rulers.end();
  set_ruler_shown(rulers, name, visible);
  Json answer = Json::object();
  add_field(answer, "ruler", name);
  add_field(answer, "visible", visible);
  return answer;
}

}  // namespace tessaphon::engine
