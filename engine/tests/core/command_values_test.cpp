#include "tessaphon/engine/core/command_values.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/tssn/base64.hpp"

namespace tessaphon::engine {
namespace {

TEST(CommandValues, AutomationModeFromJson) {
  constexpr const char* kNames = "`Off`, `Read`, `Touch`, `Latch`, `TouchLatch`, `Write`, `Trim`";
  struct Case {
    const char* json;
    std::expected<tssn::AutomationMode, std::string> mode;
  };
  const Case cases[] = {
      {R"("Touch")", tssn::AutomationMode::Touch},
      {R"({"Latch": null})", tssn::AutomationMode::Latch},
      {R"("touch")", std::unexpected(std::string("unknown variant `touch`, expected one of ") + kNames)},
      {R"("TRIM")", std::unexpected(std::string("unknown variant `TRIM`, expected one of ") + kNames)},
      {R"({"Latch": 1})", std::unexpected(std::string("invalid type: integer `1`, expected unit"))},
      {R"({})", std::unexpected(std::string("invalid value: map, expected map with a single key"))},
      {R"({"Read": null, "Write": null})", std::unexpected(std::string("invalid value: map, expected map with a single key"))},
      {"7", std::unexpected(std::string("invalid type: integer `7`, expected string or map"))},
      {"true", std::unexpected(std::string("invalid type: boolean `true`, expected string or map"))},
      {"null", std::unexpected(std::string("invalid type: null, expected string or map"))},
      {"[]", std::unexpected(std::string("invalid type: sequence, expected string or map"))},
  };
  for (const auto& c : cases) EXPECT_EQ(automation_mode_from_json(Json::parse(c.json)), c.mode) << c.json;
}

TEST(CommandValues, PointsAndNumbers) {
  EXPECT_EQ(json_text(automation_point_to_json({-5, 0.1f})), R"({"at":-5,"value":0.10000000149011612})");
  EXPECT_EQ(json_text(automation_point_to_json({0, std::numeric_limits<float>::infinity()})), R"({"at":0,"value":null})");
  EXPECT_EQ(finite_param_number(Json(3)), 3.0);
  EXPECT_EQ(finite_param_number(Json(-3)), -3.0);
  EXPECT_EQ(finite_param_number(Json(1e300)), 1e300);  // too large for a float, still a number
  EXPECT_EQ(finite_param_number(Json("5")), std::nullopt);
  EXPECT_EQ(finite_param_number(Json(std::numeric_limits<double>::quiet_NaN())), std::nullopt);
  EXPECT_EQ(finite_param_number(Json(nullptr)), std::nullopt);
}

TEST(CommandValues, InsertStateComparison) {
  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  const std::vector<std::uint8_t> none;
  const auto stored = std::optional<std::string>(tssn::base64_encode(bytes));
  const auto empty_stored = std::optional<std::string>("");
  EXPECT_TRUE(insert_state_unchanged(bytes, stored));
  EXPECT_FALSE(insert_state_unchanged(std::span<const std::uint8_t>(bytes).first(2), stored));
  EXPECT_FALSE(insert_state_unchanged(std::nullopt, stored));
  EXPECT_TRUE(insert_state_unchanged(std::nullopt, std::nullopt));
  EXPECT_TRUE(insert_state_unchanged(none, std::nullopt));
  EXPECT_FALSE(insert_state_unchanged(bytes, std::nullopt));
  EXPECT_TRUE(insert_state_unchanged(none, std::optional<std::string>("not base64!")));  // undecodable: as none
  EXPECT_FALSE(insert_state_unchanged(none, empty_stored));  // decodes to no bytes: never equal
  EXPECT_FALSE(insert_state_unchanged(std::nullopt, empty_stored));
}

TEST(CommandValues, Refusals) {
  EXPECT_EQ(to_text(instrument_value_not_a_number("cutoff")), "bad parameters for `mix.instrument`: `cutoff` must be a number");
  EXPECT_EQ(to_text(instrument_param_missing("subtractive_synth", "volume")),
            "bad parameters for `mix.instrument`: `subtractive_synth` has no parameter `volume`");
  EXPECT_EQ(to_text(not_a_builtin_instrument("mix.instrument_param", "clap:com.x.y")),
            "bad parameters for `mix.instrument_param`: `clap:com.x.y` is not a built-in instrument");
  EXPECT_EQ(to_text(builtin_param_missing("mix.instrument_param", "subtractive_synth", "Cutoff")),
            "bad parameters for `mix.instrument_param`: `subtractive_synth` has no parameter `Cutoff`");
  EXPECT_EQ(to_text(insert_param_missing("eq_7band", "q")), "bad parameters for `mix.insert_param`: `eq_7band` has no parameter `q`");
}

}  // namespace
}  // namespace tessaphon::engine
