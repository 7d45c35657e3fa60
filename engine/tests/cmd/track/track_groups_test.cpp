// Groups made from tracks, modified, switched and deleted.
#include "tessaphon/engine/cmd/track/track_groups.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;
using testing::add_test_track;
using testing::track_ok;

Engine grouped_engine() {
  auto session = tssn::new_session();
  for (const char* name : {"A", "B", "C", "D"}) add_test_track(session, tssn::TrackKind::Audio, name);
  return engine_new(std::move(session));
}

TEST(TrackGroup, NewGroupsTakeTheNextIdFreeLetterCountedNameAndTrackColour) {
  Engine engine = grouped_engine();
  const Json first = track_ok(engine, "track.group", {{"tracks", {"B", "A"}}, {"edit", "yes"}, {"mix", false}});
  const auto& group = engine.session().groups.front();
  EXPECT_EQ(first, Json({{"group", 5}}));
  EXPECT_EQ(group.name, "Group 1");
  EXPECT_EQ(group.letter, U'a');
  EXPECT_THAT(group.members, ElementsAre(2, 1));
  EXPECT_TRUE(group.edit);
  EXPECT_FALSE(group.mix);
  EXPECT_TRUE(group.active);
  EXPECT_EQ(group.color, tssn::kTrackPalette[4]);
  EXPECT_THAT(group.attributes, ElementsAre("volume", "mute", "solo", "record"));

  track_ok(engine, "track.group", {{"track", "C"}, {"name", "Group 1"}});  // names may repeat
  track_ok(engine, "track.ungroup", {{"group", "a"}});
  track_ok(engine, "track.group", {{"track", "D"}});
  const auto& groups = engine.session().groups;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[1].letter, U'a');  // free again
  EXPECT_EQ(groups[1].name, "Group 2");
}

TEST(TrackGroup, AfterYTheLetterIsAlwaysZ) {
  Engine engine = grouped_engine();
  for (int i = 0; i < 27; ++i) track_ok(engine, "track.group", {{"track", "A"}});
  const auto& groups = engine.session().groups;
  EXPECT_EQ(groups[24].letter, U'y');
  EXPECT_EQ(groups[25].letter, U'z');
  EXPECT_EQ(groups[26].letter, U'z');
}

TEST(TrackGroupModify, ChangesWhatIsGivenAndReportsTheResult) {
  Engine engine = grouped_engine();
  track_ok(engine, "track.group", {{"tracks", {"A"}}, {"name", "Keys"}});
  track_ok(engine, "track.group", {{"tracks", {"B"}}, {"name", "Drums"}});
  const Json answer = track_ok(engine, "track.group_modify",
                               {{"group", "Keys"}, {"name", "  Keys  "}, {"tracks", {"C", 4, "c"}}, {"edit", "no"}, {"mix", false}});
  EXPECT_EQ(answer, Json({{"group", 5}, {"name", "Keys"}, {"tracks", {3, 4}}, {"edit", true}, {"mix", false}}));
  track_ok(engine, "track.group_modify", {{"group", 5}, {"name", std::string(300, 'n')}});
  EXPECT_EQ(engine.session().groups[0].name, std::string(256, 'n'));
  EXPECT_THAT(engine.session().groups[0].members, ElementsAre(3, 4));  // absent "tracks" keeps them

  EXPECT_EQ(track_ok(engine, "track.group_toggle", {{"group", "b"}}), Json({{"active", false}}));
  EXPECT_EQ(track_ok(engine, "track.group_toggle", {{"group", "b"}}), Json({{"active", true}}));
}

}  // namespace
}  // namespace tessaphon::engine
