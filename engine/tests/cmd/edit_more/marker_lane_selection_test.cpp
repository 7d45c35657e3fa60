#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

TEST(MarkerLaneSelection, MovesAndExtendsTheLanesAndReportsTheirMarkers) {
  struct Case {
    const char* command;
    std::optional<double> top, bottom;
    Json lanes;
    Json markers;
  };
  // Markers: 1 on lane 1 at 100, 2 on lane 4 at 150, 3 on lane 5 at 150, 4 on lane 2 at 900.
  const Case cases[] = {
      {"edit.marker_lane_move_up", 2.0, 4.0, {1, 1}, {1}},
      {"edit.marker_lane_move_down", 2.0, 4.0, {5, 5}, {3}},
      {"edit.marker_lane_extend_up", 2.0, 4.0, {1, 4}, {1, 2}},
      {"edit.marker_lane_extend_down", 2.0, 4.0, {2, 5}, {2, 3}},
      {"edit.marker_lane_move_up", std::nullopt, std::nullopt, {1, 1}, {1}},
      {"edit.marker_lane_extend_down", 9.7, std::nullopt, {5, 5}, {3}},
      {"edit.marker_lane_extend_up", std::numeric_limits<double>::quiet_NaN(), 3.0, {1, 3}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto session = tssn::new_session();
    for (const auto& [ruler, start] : {std::pair{1, 100}, {4, 150}, {5, 150}, {2, 900}}) {
      const auto id = tssn::add_memory_location(session, "M", tssn::LocationKind::Marker, start, start).value();
      for (auto& m : session.markers) {
        if (m.id == id) m.ruler = static_cast<std::uint8_t>(ruler);
      }
    }
    session.edit.selection = {100, 500};
    if (c.top) session.edit.values["selection.marker_lane.top"] = *c.top;
    if (c.bottom) session.edit.values["selection.marker_lane.bottom"] = *c.bottom;
    Engine engine = engine_new(session);
    EXPECT_EQ(testing::track_ok(engine, c.command), (Json{{"lanes", c.lanes}, {"markers", c.markers}}));
    EXPECT_EQ(engine.session().edit.values.at("selection.marker_lane.top"), c.lanes[0].get<double>());
    EXPECT_TRUE(engine.undo_stack.empty());
  }
}

TEST(MarkerLaneSelection, AnEmptySelectionCountsTheMarkersAtItsPosition) {
  auto session = tssn::new_session();
  (void)tssn::add_memory_location(session, "At", tssn::LocationKind::Marker, 300, 300).value();
  (void)tssn::add_memory_location(session, "After", tssn::LocationKind::Marker, 301, 301).value();
  session.edit.selection = {300, 300};
  Engine engine = engine_new(session);
  EXPECT_EQ(testing::track_ok(engine, "edit.marker_lane_move_down")["markers"], Json::array());
  EXPECT_EQ(testing::track_ok(engine, "edit.marker_lane_move_up")["markers"], Json({1}));
}

}  // namespace
}  // namespace tessaphon::engine
