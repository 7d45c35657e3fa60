#pragma once
// Taking key=value settings out of the edit state's flag set, and listing the keys of the flag
// set or the value map that share a prefix. The filter removes entries as it is consumed, one at
// a time in set order; a filter dropped early leaves the entries it has not reached.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::engine {

using FlagSet = std::set<std::string, std::less<>>;

class TakenFlags {
 public:
  TakenFlags(FlagSet& flags, std::vector<std::string> prefixes);
  TakenFlags(const TakenFlags&) = delete;
  TakenFlags& operator=(const TakenFlags&) = delete;

  // The next entry that begins (byte for byte) with one of the prefixes, removed from the set.
  std::optional<std::string> next();

 private:
  FlagSet& flags_;
  std::vector<std::string> prefixes_;
  FlagSet::iterator at_;
};

// The "score.title=" and "score.composer=" entries.
TakenFlags take_score_text_flags(FlagSet& flags);

// The entries beginning with `prefix`, a key followed by "=".
TakenFlags take_flags_with_prefix(FlagSet& flags, std::string_view prefix);

// The keys that begin with `prefix` (bytes, case-sensitive), ascending; every key for "".
std::vector<std::string> keys_with_prefix(const std::set<std::string, std::less<>>& keys, std::string_view prefix);
std::vector<std::string> keys_with_prefix(const std::map<std::string, double, std::less<>>& values,
                                          std::string_view prefix);

}  // namespace tessaphon::engine
