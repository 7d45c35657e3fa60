#include "tessaphon/engine/session/flag_filters.hpp"

#include <algorithm>
#include <utility>

namespace tessaphon::engine {

TakenFlags::TakenFlags(FlagSet& flags, std::vector<std::string> prefixes)
    : flags_(flags), prefixes_(std::move(prefixes)), at_(flags.begin()) {}

std::optional<std::string> TakenFlags::next() {
  while (at_ != flags_.end()) {
    const std::string_view entry = *at_;
    const bool taken = std::any_of(prefixes_.begin(), prefixes_.end(),
                                   [entry](const std::string& prefix) { return entry.starts_with(prefix); });
    if (!taken) {
      ++at_;
      continue;
    }
    auto node = flags_.extract(at_++);
    return std::move(node.value());
  }
  return std::nullopt;
}

TakenFlags take_score_text_flags(FlagSet& flags) {
  return TakenFlags(flags, {"score.title=", "score.composer="});
}

TakenFlags take_flags_with_prefix(FlagSet& flags, std::string_view prefix) {
  return TakenFlags(flags, {std::string(prefix)});
}

}  // namespace tessaphon::engine
