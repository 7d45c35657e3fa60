// The `group` argument of the group commands.
#include "tessaphon/engine/cmd/event/group_lookup.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tessaphon::engine {
namespace {

TEST(FindGroupArg, IdsNamesAndLettersInSessionOrder) {
  auto session = tssn::new_session();
  session.groups.push_back(tssn::Group{3, "A", U'c', {}, true, true, true, {}, {}});
  session.groups.push_back(tssn::Group{7, "B", U'a', {}, true, true, true, {}, {}});
  session.groups.push_back(tssn::Group{9, "\u00e9t\u00e9", U'\u00e9', {}, true, true, true, {}, {}});
  const std::pair<Json, std::optional<std::uint64_t>> cases[] = {
      {{{"group", 7}}, 7},          {{{"group", "B"}}, 7},    {{{"group", "A"}}, 3},  // the name comes first
      {{{"group", "c"}}, 3},        {{{"group", "\u00e9"}}, 9}, {{{"group", 3.0}}, std::nullopt},
      {{{"group", -1}}, std::nullopt}, {{{"group", 8}}, std::nullopt}, {{{"group", "b"}}, std::nullopt},
      {Json::object(), std::nullopt}, {Json::array(), std::nullopt},
  };
  for (const auto& [params, id] : cases) {
    SCOPED_TRACE(params.dump());
    const auto found = find_group_arg(session, params, "track.ungroup");
    if (id) {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(*found, *id);
    } else {
      ASSERT_FALSE(found.has_value());
      EXPECT_EQ(to_text(found.error()), "bad parameters for `track.ungroup`: unknown `group`");
    }
  }
}

}  // namespace
}  // namespace tessaphon::engine
