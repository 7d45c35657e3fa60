#pragma once
// Whether a menu row can be carried out through engine commands alone, without the desktop's
// windows, by a table of rules keyed by row text.
#include <optional>
#include <span>
#include <string_view>

namespace tessaphon::engine {

// A key that ends with " > " is a prefix and matches every row that starts with it; any other
// key matches one row exactly.
struct HeadlessRule {
  std::string_view key;
  std::string_view status;
  std::optional<std::string_view> reach;
  std::string_view why;
};

struct HeadlessClass {
  std::string_view status;  // "yes", "no", "partial" or "unknown"
  std::optional<std::string_view> reach;
  std::string_view why;
  friend bool operator==(const HeadlessClass&, const HeadlessClass&) = default;
};

// A row that an engine command serves is "yes". Otherwise the longest matching key decides (the
// later rule on equal length); no match gives "unknown" with no reach and no reason. The texts
// are the table's own.
HeadlessClass classify_headless(std::string_view row, bool served, std::span<const HeadlessRule> rules);

}  // namespace tessaphon::engine
