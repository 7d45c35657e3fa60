#include "tessaphon/engine/io/import_plan.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tessaphon::engine {
namespace {

constexpr const char* kPlan = R"({
  "schema_version": 1, "name": "Cut 3", "sample_rate": 48000, "timecode_start": [3600, 1],
  "sources": [{"key": "m1", "name": "Dialog", "path": "/media/d.wav", "channels": 1, "frames": 480, "sample_rate": 48000}],
  "tracks": [["A1", 1, [{"name": "c", "source": "m1", "start": [0, 1], "end": [1, 2], "offset": [0, 1], "extra": 5}]]],
  "warnings": ["odd"]})";

TEST(ImportPlan, ReadsObjectsAndArrayForms) {
  auto plan = plan_from_json(Json::parse(kPlan));
  ASSERT_TRUE(plan) << plan.error();
  EXPECT_FALSE(plan->frame_rate);
  EXPECT_EQ(plan->timecode_start, (Rational{3600, 1}));
  ASSERT_EQ(plan->tracks.size(), 1u);
  EXPECT_EQ(plan->tracks[0].name, "A1");
  EXPECT_EQ(plan->tracks[0].clips.at(0).end, (Rational{1, 2}));
  EXPECT_EQ(plan->sources.at(0).frames, 480u);

  Json with_null = Json::parse(kPlan);
  with_null["frame_rate"] = nullptr;
  EXPECT_EQ(plan_from_json(with_null), plan);
  Json with_rate = Json::parse(kPlan);
  with_rate["frame_rate"] = Json::parse(R"({"rate": [30000, 1001], "drop": true})");
  EXPECT_EQ(plan_from_json(with_rate)->frame_rate, (TimecodeRate{{30000, 1001}, true}));
}

TEST(ImportPlan, RefusalsUseTheReaderTexts) {
  struct Case {
    const char* json;
    const char* contains;
  };
  const Case cases[] = {
      {R"({"rate": [25]})", "invalid length 1, expected tuple struct Rational with 2 elements"},
      {R"({"rate": [25, 1]})", "missing field `drop`"},
      {R"([[25, 1]])", "invalid length 1, expected struct TimecodeRate with 2 elements"},
  };
  for (const auto& c : cases) {
    auto result = timecode_rate_from_json(Json::parse(c.json));
    ASSERT_FALSE(result) << c.json;
    EXPECT_NE(result.error().find(c.contains), std::string::npos) << result.error();
  }
  auto wide = media_from_json(Json::parse(
      R"({"key": "k", "name": "n", "path": "p", "channels": 70000, "frames": 1, "sample_rate": 1})"));
  ASSERT_FALSE(wide);
  EXPECT_TRUE(wide.error().starts_with("invalid value")) << wide.error();
  Json fractional = Json::parse(kPlan);
  fractional["sample_rate"] = 48000.0;
  auto refused = plan_from_json(fractional);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("invalid type")) << refused.error();
}

TEST(ImportPlan, CompositionLabels) {
  EXPECT_EQ(aaf_record_label(std::nullopt, "urn:smpte:umid:1"), "(, urn:smpte:umid:1)");
  EXPECT_EQ(aaf_record_label("Main", "m"), "(Main, m)");
}

}  // namespace
}  // namespace tessaphon::engine
