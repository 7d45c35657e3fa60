#include "tessaphon/behavior/access.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace tessaphon::behavior;
using R = AccessRole;
using Phrases = std::vector<std::string_view>;

RoleFacts facts(R role) {
  RoleFacts f;
  f.role = role;
  return f;
}

template <class F>
RoleFacts with(R role, F change) {
  RoleFacts f = facts(role);
  change(f);
  return f;
}

TEST(AccessRules, RolePhrases) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    RoleFacts facts;
    Phrases want;
  };
  const Case cases[] = {
      {"button without name", facts(R::Button), {"a name"}},
      {"button with name", with(R::Button, [](auto& f) { f.has_name = true; }), {}},
      {"tree item lacks both", facts(R::TreeItem), {"a name", "a position in its set"}},
      {"row with index, no count", with(R::Row, [](auto& f) { f.has_row_index = true; }), {"a row count"}},
      {"grid cell", facts(R::GridCell), {"a row index", "a column index"}},
      {"table", with(R::Table, [](auto& f) { f.has_row_count = true; }), {"a column count"}},
      {"combo box, no name, no expanded state", facts(R::ComboBox), {"a name", "an expanded state"}},
      {"collapsed combo box with name",
       with(R::ComboBox, [](auto& f) { f.has_name = true, f.expanded = kExpandedCollapsed; }), {}},
      {"open combo box without controls",
       with(R::ComboBox, [](auto& f) { f.has_name = true, f.expanded = kExpandedOpen; }), {"`controls` while open"}},
      {"open combo box with controls",
       with(R::ComboBox, [](auto& f) { f.has_name = true, f.expanded = kExpandedOpen, f.has_controls = true; }), {}},
      {"slider with an infinite range",
       with(R::Slider, [&](auto& f) { f.has_name = true, f.range = std::pair{0.0, kInf}; }), {"a finite range"}},
      {"slider with a NaN range, no name", with(R::Slider, [](auto& f) { f.range = std::pair{NAN, 1.0}; }),
       {"a name", "a finite range"}},
      {"slider without range", with(R::Slider, [](auto& f) { f.has_name = true; }), {"a finite range"}},
      {"slider with a range", with(R::Slider, [](auto& f) { f.has_name = true, f.range = std::pair{0.0, 1.0}; }), {}},
      {"heading with level", with(R::Heading, [](auto& f) { f.has_level = true; }), {}},
      {"heading without level", facts(R::Heading), {"a level"}},
      {"paragraph never", facts(R::Paragraph), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(missing_role_properties(c.facts), c.want) << c.what;
}

}  // namespace
