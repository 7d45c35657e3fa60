#include "tessaphon/engine/cmd/clap/clap_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tessaphon/clap_host/testing/test_plugins.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

namespace clap_testing = clap_host::testing;

class ClapListing : public ::testing::Test {
 protected:
  std::expected<Json, CommandError> list(const Json& params) {
    return execute_command(engine, "engine.clap_plugins", params);
  }

  Engine engine = engine_new(tssn::new_session());
  clap_testing::TempFolder installed;
  clap_testing::ScopedClapPath search{installed.path().string()};
};

TEST_F(ClapListing, ListsWhatTheHostFoundAndRescansOnlyOnTrue) {
  EXPECT_EQ(list({{"rescan", true}}), Json::array());
  const auto file = installed.path() / "Tests.clap";
  std::filesystem::create_symlink(clap_testing::clap_test_file(), file);
  EXPECT_EQ(list({{"rescan", "yes"}}), Json::array());
  EXPECT_EQ(list(Json::object()), Json::array());
  auto listed = list({{"rescan", true}});
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 5u);
  EXPECT_EQ(json_text((*listed)[1]),
            R"({"category":"Instrument","description":"","features":["Instrument","synthesizer"],)"
            R"("id":"clap:org.tessaphon.test.synth","is_instrument":true,"name":"beta Synth",)"
            R"("path":")" + file.string() + R"(","plugin_id":"org.tessaphon.test.synth","vendor":"Tessaphon Tests",)"
            R"("version":"2.0"})");
  EXPECT_EQ(list(Json::object()), *listed);
  EXPECT_TRUE(engine.journal.empty());
  EXPECT_EQ(engine.revision(), 1u);
}

TEST_F(ClapListing, AnUnwritablePathIsAnInternalError) {
  std::filesystem::create_symlink(clap_testing::clap_test_file(), installed.path() / "\xff.clap");
  auto listed = list({{"rescan", true}});
  ASSERT_FALSE(listed);
  EXPECT_EQ(to_text(listed.error()),
            "internal error in `engine.clap_plugins`: path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace tessaphon::engine
