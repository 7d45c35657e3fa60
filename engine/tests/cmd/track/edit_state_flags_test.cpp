// The edit state's named flags and values.
#include "tessaphon/engine/cmd/track/edit_state_flags.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;

TEST(EditStateFlags, ViewFlagsSetByBooleanAndToggleOtherwise) {
  auto session = tssn::new_session();
  session.edit.flags.clear();
  Engine engine = engine_new(std::move(session));
  engine.session_mut_quiet().edit.flags.clear();
  EXPECT_EQ(set_view_flag(engine, {{"value", true}}, "view.rulers").value(), Json({{"flag", "view.rulers"}, {"value", true}}));
  EXPECT_EQ(set_view_flag(engine, {{"value", true}}, "view.rulers").value()["value"], true);
  EXPECT_THAT(engine.session().edit.flags, ElementsAre("view.rulers"));
  EXPECT_EQ(set_view_flag(engine, {{"value", "true"}}, "view.rulers").value()["value"], false);
  EXPECT_EQ(set_view_flag(engine, Json::object(), "view.rulers").value()["value"], true);
  EXPECT_EQ(set_view_flag(engine, {{"value", false}}, "view.rulers").value()["value"], false);
  EXPECT_TRUE(engine.session().edit.flags.empty());
}

TEST(EditStateFlags, ExclusiveFlagsAndListsOfFlags) {
  Engine engine = engine_new(tssn::new_session());
  engine.session_mut_quiet().edit.flags.clear();
  const std::string_view group[] = {"mode.a", "mode.b", "mode.c"};
  const std::string_view two[] = {"mode.a", "mode.c"};
  set_flags(engine, two, true);
  EXPECT_EQ(select_exclusive_flag(engine, "mode.b", group).value(), Json({{"flag", "mode.b"}, {"value", true}}));
  EXPECT_THAT(engine.session().edit.flags, ElementsAre("mode.b"));
  const std::string_view absent[] = {"mode.z"};
  EXPECT_EQ(set_flags(engine, absent, false).value(), Json({{"flags", {"mode.z"}}, {"value", false}}));
  EXPECT_THAT(engine.session().edit.flags, ElementsAre("mode.b"));
}

TEST(EditStateFlags, ValuesAreStoredOnlyFromFiniteNumbersHeldToTheirRange) {
  tssn::EditState edit;
  EXPECT_TRUE(set_value_from_param(edit, {{"volume_db", 20}}, "volume_db", "click.volume_db", -60, 12));
  EXPECT_EQ(edit.values.at("click.volume_db"), 12.0);
  EXPECT_TRUE(set_value_from_param(edit, {{"volume_db", -3.5}}, "volume_db", "click.volume_db", -60, 12));
  EXPECT_EQ(edit.values.at("click.volume_db"), -3.5);
  EXPECT_FALSE(set_value_from_param(edit, {{"volume_db", "5"}}, "volume_db", "click.volume_db", -60, 12));
  EXPECT_FALSE(set_value_from_param(edit, Json::array(), "volume_db", "click.volume_db", -60, 12));
  EXPECT_EQ(edit.values.at("click.volume_db"), -3.5);
}

}  // namespace
}  // namespace tessaphon::engine
