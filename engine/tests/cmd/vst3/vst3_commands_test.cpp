#include "tessaphon/engine/cmd/vst3/vst3_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/vst3_host/registry.hpp"

namespace tessaphon::engine {
namespace {

using vst3_host::Vst3PluginInfo;

Vst3PluginInfo plugin_info(std::string name, std::filesystem::path path) {
  Vst3PluginInfo info;
  info.id = "vst3:00FF" + name;
  info.class_id = "00FF" + name;
  info.name = std::move(name);
  info.vendor = "Maker";
  info.version = "1.0";
  info.sdk_version = "3.7";
  info.category = vst3_host::PluginCategory::Delay;
  info.path = std::move(path);
  return info;
}

class Vst3Listing : public ::testing::Test {
 protected:
  void SetUp() override {
    vst3_host::set_vst3_scanner([this] {
      ++scans;
      return installed;
    });
  }
  void TearDown() override { vst3_host::set_vst3_scanner([] { return std::vector<Vst3PluginInfo>{}; }); }

  std::expected<Json, CommandError> list(const Json& params) {
    return execute_command(engine, "engine.vst3_plugins", params);
  }

  Engine engine = engine_new(tssn::new_session());
  std::vector<Vst3PluginInfo> installed;
  int scans = 0;
};

TEST_F(Vst3Listing, ListsWhatTheHostKnowsAndRescansOnlyOnTrue) {
  EXPECT_EQ(list(Json::object()), Json::array());
  installed.push_back(plugin_info("Echo", "/usr/lib/vst3/Echo.vst3"));
  EXPECT_EQ(list({{"rescan", "yes"}}), Json::array());
  EXPECT_EQ(list({{"rescan", 1}}), Json::array());
  EXPECT_EQ(scans, 1);
  auto listed = list({{"rescan", true}});
  ASSERT_TRUE(listed);
  EXPECT_EQ(scans, 2);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(json_text(*listed),
            R"([{"category":"Delay","class_id":"00FFEcho","id":"vst3:00FFEcho","is_instrument":false,)"
            R"("name":"Echo","path":"/usr/lib/vst3/Echo.vst3","sdk_version":"3.7","sub_categories":[],)"
            R"("vendor":"Maker","version":"1.0"}])");
  EXPECT_EQ(list(Json::object()), *listed);
  EXPECT_EQ(scans, 2);
  EXPECT_TRUE(engine.journal.empty());
  EXPECT_EQ(engine.revision(), 1u);
}

TEST_F(Vst3Listing, AnUnwritablePathIsAnInternalError) {
  installed.push_back(plugin_info("Bad", std::filesystem::path(std::string("/usr/lib/vst3/\xff.vst3"))));
  auto listed = list({{"rescan", true}});
  ASSERT_FALSE(listed);
  EXPECT_EQ(to_text(listed.error()),
            "internal error in `engine.vst3_plugins`: path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace tessaphon::engine
