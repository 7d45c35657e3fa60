#include "tessaphon/engine/catalog/classify_headless.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kHeadlessKeySeparator = " > ";

bool key_matches(std::string_view key, std::string_view row) {
  if (key == row) return true;
  return key.size() > 2 && key.ends_with(kHeadlessKeySeparator) && row.starts_with(key);
}

}  // namespace

HeadlessClass classify_headless(std::string_view row, bool served, std::span<const HeadlessRule> rules) {
  if (served) return {"yes", std::nullopt, ""};
  const HeadlessRule* best = nullptr;
  for (const auto& rule : rules) {
    if (!key_matches(rule.key, row)) continue;
    if (best == nullptr || rule.key.size() >= best->key.size()) best = &rule;
  }
  if (best == nullptr) return {"unknown", std::nullopt, ""};
  return {best->status, best->reach, best->why};
}

}  // namespace tessaphon::engine
