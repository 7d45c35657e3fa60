#include "tessaphon/engine/inspect/inspection_entries.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

TEST(InspectionEntries, MarkersAndGroups) {
  EXPECT_EQ(json_text(marker_entries({})), "[]");
  EXPECT_EQ(json_text(group_entries({})), "[]");

  tssn::MemoryLocation marker;
  marker.id = 4;
  marker.number = 2;
  marker.name = "Pre";
  marker.kind = tssn::LocationKind::Selection;
  marker.start = -480;
  marker.end = 960;
  marker.comments = "not shown";
  EXPECT_EQ(json_text(marker_entries(std::vector{marker})),
            R"([{"end":960,"id":4,"kind":"Selection","name":"Pre","number":2,"start":-480}])");

  tssn::Group empty;
  empty.id = 9;
  empty.name = "Drums";
  empty.letter = U'é';
  tssn::Group full = empty;
  full.members = {3, 1};
  full.active = true;
  EXPECT_EQ(json_text(group_entries(std::vector{empty, full})),
            R"([{"active":false,"id":9,"letter":"é","members":[],"name":"Drums"},)"
            R"({"active":true,"id":9,"letter":"é","members":[3,1],"name":"Drums"}])");
}

TEST(InspectionEntries, LanesWithPointsAtBothDetails) {
  auto track = testing::track(1);
  tssn::AutomationLane volume;
  volume.points = {{10, -6.0f}};
  tssn::AutomationLane pan;
  pan.param.kind = tssn::AutoParam::Kind::Pan;
  pan.param.index = 1;
  pan.points = {{0, 0.5f}, {5, std::numeric_limits<float>::quiet_NaN()}};
  tssn::AutomationLane bare;
  bare.param.kind = tssn::AutoParam::Kind::Mute;
  track.automation = {bare, volume, pan};
  EXPECT_EQ(json_text(lane_entries(track, false)), R"([{"param":"volume","points":1},{"param":"pan 2","points":2}])");
  EXPECT_EQ(json_text(lane_entries(track, true)),
            R"([{"param":"volume","points":[{"at":10,"value":-6.0}]},)"
            R"({"param":"pan 2","points":[{"at":0,"value":0.5},{"at":5,"value":null}]}])");
  track.automation = {bare};
  EXPECT_EQ(json_text(lane_entries(track, true)), "[]");
}

}  // namespace
}  // namespace tessaphon::engine
