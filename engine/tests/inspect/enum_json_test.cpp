#include "tessaphon/engine/inspect/enum_json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tessaphon::engine {
namespace {

TEST(EnumJson, OneKeyObjects) {
  struct Case {
    Json value;
    const char* text;
  };
  const Case cases[] = {
      {track_height_to_json({tssn::TrackHeight::Kind::Custom, 120}), R"({"Custom":120})"},
      {track_height_to_json({tssn::TrackHeight::Kind::Jumbo, 0}), R"("Jumbo")"},
      {grid_value_to_json(time::GridNote{time::NoteValue::Eighth, true, false}),
       R"({"Note":{"dotted":true,"triplet":false,"value":"Eighth"}})"},
      {grid_value_to_json(time::GridSeconds{0.5}), R"({"Seconds":0.5})"},
      {grid_value_to_json(time::GridFrames{-2}), R"({"Frames":-2})"},
      {grid_value_to_json(time::GridTimecode{time::TimecodeStep::SubFrame}), R"({"Timecode":"SubFrame"})"},
      {grid_value_to_json(time::GridSamples{64}), R"({"Samples":64})"},
      {grid_value_to_json(time::GridFeetFrames{time::FeetFramesStep::Foot}), R"({"FeetFrames":"Foot"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_text(c.value), c.text);
}

}  // namespace
}  // namespace tessaphon::engine
