#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

TEST(SelectionExtend, DuplicateExtendCopiesBehindAndGrowsTheSelection) {
  for (const bool linked : {true, false}) {
    auto session = tssn::new_session();
    auto t = testing::track(1, {testing::audio_clip(1, 0, 10)});
    tssn::AutomationLane lane;
    lane.points = {{0, -6.0f}, {5, -3.0f}, {10, 0.0f}};
    t.automation = {lane};
    session.tracks = {t};
    session.edit.link_timeline_edit = linked;
    Engine engine = engine_new(session);
    EXPECT_EQ(testing::track_ok(engine, "edit.duplicate_extend", {{"tracks", {1}}, {"start", 0}, {"end", 10}}),
              (Json{{"clips", 1}, {"selection", {{"start", 0}, {"end", 20}}}}));
    EXPECT_EQ(engine.session().edit.selection, (tssn::Range{0, 20}));
    EXPECT_EQ(engine.session().edit.timeline_selection, (linked ? tssn::Range{0, 20} : tssn::Range{}));
    EXPECT_EQ(testing::clip_layout(engine.session()).size(), 2u);
    const auto& points = engine.session().tracks[0].automation[0].points;
    EXPECT_EQ(points, (std::vector<tssn::AutomationPoint>{{0, -6.0f}, {5, -3.0f}, {10, -6.0f}, {15, -3.0f}}));
  }
}

TEST(SelectionExtend, ExtendToMembersOpensNestedFolders) {
  struct Case {
    const char* command;
    std::vector<std::uint64_t> selected;
    std::vector<std::uint64_t> result;
  };
  // Folder 1 holds folder 2 and track 3; folder 2 holds track 4; track 5 lies in no folder.
  const Case cases[] = {
      {"edit.extend_down_to_members", {1}, {1, 2, 3, 4}},
      {"edit.extend_down_to_members", {3, 2}, {2, 3, 4}},
      {"edit.extend_up_to_members", {4}, {2, 4}},
      {"edit.extend_up_to_members", {3}, {1, 2, 3, 4}},
      {"edit.extend_up_to_members", {5, 99}, {5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto session = tssn::new_session();
    auto folder = testing::track(1, {}, tssn::TrackKind::Folder);
    auto inner = testing::track(2, {}, tssn::TrackKind::Folder);
    inner.folder = 1;
    auto member = testing::track(3);
    member.folder = 1;
    auto deep = testing::track(4);
    deep.folder = 2;
    session.tracks = {folder, inner, member, deep, testing::track(5)};
    session.edit.selected_tracks = c.selected;
    Engine engine = engine_new(session);
    EXPECT_EQ(testing::track_ok(engine, c.command), (Json{{"tracks", c.result}}));
    EXPECT_EQ(engine.session().edit.selected_tracks, c.result);
  }
}

TEST(SelectionExtend, PlayTimelineFallsBackToTheEditSelection) {
  auto session = tssn::new_session();
  session.edit.selection = {300, 900};
  session.edit.timeline_selection = {500, 500};
  Engine engine = engine_new(session);
  const tssn::Session before = engine.session();
  EXPECT_EQ(testing::track_ok(engine, "edit.play_timeline"), (Json{{"start", 300}, {"end", 900}}));
  EXPECT_EQ(engine.transport_requests,
            (std::vector<TransportRequest>{{TransportRequestKind::Locate, 300}, {TransportRequestKind::Play, 0}}));
  EXPECT_EQ(engine.session(), before);
}

}  // namespace
}  // namespace tessaphon::engine
