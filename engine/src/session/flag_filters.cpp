#include "tessaphon/engine/session/flag_filters.hpp"

#include <algorithm>
#include <utility>

namespace tessaphon::engine {

namespace {

template <class Keyed>
std::vector<std::string> prefixed(const Keyed& keyed, std::string_view prefix) {
  std::vector<std::string> keys;
  for (auto it = keyed.lower_bound(prefix); it != keyed.end(); ++it) {
    const std::string& key = [&]() -> const std::string& {
      if constexpr (requires { it->first; }) {
        return it->first;
      } else {
        return *it;
      }
    }();
    if (!key.starts_with(prefix)) break;
    keys.push_back(key);
  }
  return keys;
}

}  // namespace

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

std::vector<std::string> keys_with_prefix(const std::set<std::string, std::less<>>& keys, std::string_view prefix) {
  return prefixed(keys, prefix);
}

std::vector<std::string> keys_with_prefix(const std::map<std::string, double, std::less<>>& values,
                                          std::string_view prefix) {
  return prefixed(values, prefix);
}

}  // namespace tessaphon::engine
