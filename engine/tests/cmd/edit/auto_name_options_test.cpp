#include "tessaphon/engine/cmd/edit/auto_name_options.hpp"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

namespace tessaphon::engine {
namespace {

TEST(AutoNameOptions, ReadsThePatternOrRefusesInOrder) {
  struct Case {
    const char* what;
    Json request;
    std::string refusal;  // empty: accepted
    std::string made;     // name, zeros, number, suffix of an accepted pattern; "-" for none
  };
  const std::string bad = "bad parameters for `clip.auto_rename`: ";
  const Case cases[] = {
      {"no keys", Json::object(), "", "-"},
      {"not an object", Json::array(), "", "-"},
      {"blank name alone", {{"name", "   "}}, "", "-"},
      {"blank name with a suffix", {{"name", " "}, {"suffix", "x"}}, bad + "`number`, `zeros` and `suffix` need a `name`", ""},
      {"defaults", {{"name", "Take"}}, "", "Take|0|1|"},
      {"number 0 and nine zeros", {{"name", "T"}, {"number", 0}, {"zeros", 9}, {"suffix", "b"}}, "", "T|9|0|b"},
      {"fraction", {{"name", "T"}, {"number", 1.5}}, bad + "`number` must be a whole number from 0 to 999999999", ""},
      {"negative", {{"name", "T"}, {"number", -1}}, bad + "`number` must be a whole number from 0 to 999999999", ""},
      {"too large", {{"name", "T"}, {"number", 1000000000}}, bad + "`number` must be a whole number from 0 to 999999999", ""},
      {"ten zeros", {{"name", "T"}, {"zeros", 10}}, bad + "`zeros` must be a whole number from 0 to 9", ""},
      {"name not text", {{"name", 3}}, bad + "`name` must be text", ""},
      {"suffix checked before number", {{"name", "T"}, {"suffix", 1}, {"number", -1}}, bad + "`suffix` must be text", ""},
      {"227 characters", {{"name", std::string(200, 'a')}, {"suffix", std::string(27, 'b')}}, "", "long"},
      {"228 characters", {{"name", std::string(200, 'a')}, {"suffix", std::string(28, 'b')}},
       bad + "`name` and `suffix` together must be at most 227 characters", ""},
      {"characters, not bytes", {{"name", std::string(113, 'a')}, {"suffix", "\xc3\xa9" + std::string(113, 'b')}}, "", "long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto read = parse_auto_name_options("clip.auto_rename", c.request);
    if (!c.refusal.empty()) {
      ASSERT_FALSE(read.has_value());
      EXPECT_EQ(to_text(read.error()), c.refusal);
      continue;
    }
    ASSERT_TRUE(read.has_value());
    if (std::string(c.made) == "-") {
      EXPECT_FALSE(read->has_value());
    } else if (std::string(c.made) != "long") {
      ASSERT_TRUE(read->has_value());
      const auto& p = **read;
      EXPECT_EQ(p.name + "|" + std::to_string(p.zeros) + "|" + std::to_string(p.number) + "|" + p.suffix, c.made);
    } else {
      EXPECT_TRUE(read->has_value());
    }
  }
}

}  // namespace
}  // namespace tessaphon::engine
