#include "tessaphon/engine/cmd/vst3/vst3_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/vst3_host/registry.hpp"
#include "tessaphon/vst3_host/testing/test_bundles.hpp"

namespace tessaphon::engine {
namespace {

namespace vst3_testing = vst3_host::testing;

class Vst3Listing : public ::testing::Test {
 protected:
  std::expected<Json, CommandError> list(const Json& params) {
    return execute_command(engine, "engine.vst3_plugins", params);
  }

  Engine engine = engine_new(tssn::new_session());
  vst3_testing::TempFolder installed;
  vst3_testing::ScopedSearchPath search{installed.path().string()};
};

TEST_F(Vst3Listing, ListsWhatTheHostFoundAndRescansOnlyOnTrue) {
  EXPECT_EQ(list({{"rescan", true}}), Json::array());
  const auto bundle = vst3_testing::make_bundle_copy(installed.path(), "Echo.vst3");
  EXPECT_EQ(list({{"rescan", "yes"}}), Json::array());
  EXPECT_EQ(list({{"rescan", 1}}), Json::array());
  EXPECT_EQ(list(Json::object()), Json::array());
  auto listed = list({{"rescan", true}});
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 5u);
  EXPECT_EQ(json_text((*listed)[1]),
            R"({"category":"Dynamics","class_id":"544553544741494E0000000100000001",)"
            R"("id":"vst3:544553544741494E0000000100000001","is_instrument":false,"name":"Test Gain",)"
            R"("path":")" + bundle.string() + R"(","sdk_version":"VST 3.7.14","sub_categories":["Fx","Dynamics"],)"
            R"("vendor":"Tessaphon Tests","version":"1.2.3"})");
  EXPECT_EQ(list(Json::object()), *listed);
  EXPECT_TRUE(engine.journal.empty());
  EXPECT_EQ(engine.revision(), 1u);
}

TEST_F(Vst3Listing, AnUnwritablePathIsAnInternalError) {
  vst3_testing::make_bundle_copy(installed.path(), "\xff.vst3");
  auto listed = list({{"rescan", true}});
  ASSERT_FALSE(listed);
  EXPECT_EQ(to_text(listed.error()),
            "internal error in `engine.vst3_plugins`: path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace tessaphon::engine
