#include "tessaphon/engine/cmd/view/ruler_order.hpp"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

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

}  // namespace tessaphon::engine
