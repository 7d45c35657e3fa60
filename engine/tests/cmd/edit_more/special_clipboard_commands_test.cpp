#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/cmd/edit_more/special_clipboard_commands.hpp"

namespace tessaphon::engine {
namespace {

tssn::AutomationLane special_lane(tssn::AutoParam::Kind kind, std::vector<std::pair<std::int64_t, float>> points) {
  tssn::AutomationLane lane;
  lane.param.kind = kind;
  for (const auto& [at, value] : points) lane.points.push_back({at, value});
  return lane;
}

Engine special_engine() {
  auto session = tssn::new_session();
  auto t = testing::track(1, {testing::audio_clip(5, 0, 1000)});
  t.automation = {special_lane(tssn::AutoParam::Kind::Volume, {{0, -6.0f}, {500, 0.0f}}),
                  special_lane(tssn::AutoParam::Kind::Pan, {{100, -1.0f}, {300, 1.0f}}),
                  special_lane(tssn::AutoParam::Kind::Pan, {})};
  session.tracks = {t, testing::track(2)};
  return engine_new(session);
}

TEST(SpecialClipboard, CopiesAndCutsAutomationOfOneKind) {
  Engine engine = special_engine();
  EXPECT_EQ(testing::track_ok(engine, "edit.copy_pan_automation", {{"tracks", {1, 2}}, {"start", 200}, {"end", 400}}),
            (Json{{"lanes", 1}, {"length", 200}}));
  ASSERT_EQ(engine.clipboard.automation.size(), 2u);
  EXPECT_TRUE(engine.clipboard.automation_only);
  EXPECT_EQ(engine.clipboard.clips.size(), 2u);
  const auto& copied = engine.clipboard.automation[0].at(0);
  ASSERT_EQ(copied.points.size(), 3u);
  EXPECT_EQ(copied.points[1].at, 100);
  EXPECT_EQ(copied.points[1].value, 1.0f);
  EXPECT_TRUE(engine.clipboard.automation[1].empty());
  EXPECT_EQ(testing::track_ok(engine, "edit.cut_all_automation", {{"tracks", {1}}, {"start", 0}, {"end", 400}}),
            (Json{{"lanes", 2}, {"length", 400}}));
  const auto& lanes = engine.session().tracks[0].automation;
  EXPECT_EQ(lanes[0].points.size(), 1u);
  EXPECT_EQ(lanes[1].points.size(), 0u);
  EXPECT_EQ(testing::track_refusal(engine, "edit.copy_all_automation", {{"tracks", {1}}, {"start", 5}, {"end", 5}}),
            "bad parameters for `edit.copy_all_automation`: the selection is empty");
}

TEST(SpecialClipboard, TheSecondEditListStandsInItsOrder) {
  const auto rows = edit_more_command_list();
  ASSERT_EQ(rows.size(), 36u);
  EXPECT_EQ(rows.front().id, "edit.cut_pan_automation");
  EXPECT_EQ(rows[22].id, "edit.space_clips");
  EXPECT_EQ(rows[22].title, "Space Clips…");
  EXPECT_EQ(rows.back().id, "edit.automation_glide_pan");
  EXPECT_EQ(clip_more_command_list().size(), 7u);
  ASSERT_NE(find_command("edit.paste_clip_effects"), nullptr);
  EXPECT_EQ(find_command("edit.paste_clip_effects")->available, needs_copied_clip_effects);
}

}  // namespace
}  // namespace tessaphon::engine
