#include "tessaphon/engine/session/keyed_maps.hpp"

#include <cmath>

namespace tessaphon::engine {

namespace {

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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

bool names_match_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

std::vector<std::string> keys_with_prefix(const std::set<std::string, std::less<>>& keys, std::string_view prefix) {
  return prefixed(keys, prefix);
}

std::vector<std::string> keys_with_prefix(const std::map<std::string, double, std::less<>>& values,
                                          std::string_view prefix) {
  return prefixed(values, prefix);
}

std::map<std::string, float> finite_param_map(const std::map<std::string, std::optional<double>>& params) {
  std::map<std::string, float> narrowed;
  for (const auto& [name, value] : params) {
    // From half a step above the largest float on, the nearest float is an infinity.
    if (!value || !std::isfinite(*value) || std::fabs(*value) >= 0x1.ffffffp127) continue;
    narrowed.emplace(name, static_cast<float>(*value));
  }
  return narrowed;
}

std::map<std::uint64_t, std::uint64_t> remap_ids(const std::map<std::uint64_t, std::size_t>& positions,
                                                 std::span<const std::uint64_t> new_ids) {
  std::map<std::uint64_t, std::uint64_t> ids;
  for (const auto& [old_id, position] : positions) {
    if (position < new_ids.size()) ids.emplace(old_id, new_ids[position]);
  }
  return ids;
}

}  // namespace tessaphon::engine
