#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session.hpp"

using namespace tessaphon;
using nlohmann::json;

namespace {

json run_query(engine::Engine& e, std::string_view name, const json& args) {
  auto r = engine::execute_command(e, name, args);
  EXPECT_TRUE(r.has_value()) << name << ": " << (r ? std::string() : engine::to_text(r.error()));
  return r ? *r : json();
}

TEST(QueryCommands, ListingDescribesEveryRecordAndFilters) {
  engine::Engine e = engine::engine_new(tssn::new_session());
  const json all = run_query(e, "engine.commands", json::object());
  ASSERT_TRUE(all.is_array());
  const auto self = std::find_if(all.begin(), all.end(),
                                 [](const json& entry) { return entry["id"] == "engine.commands"; });
  ASSERT_NE(self, all.end());
  EXPECT_EQ(self->dump(),
            R"({"disabled_reason":null,"enabled":true,"id":"engine.commands","label":"List Commands","menu":[],"params":"{filter?}","shortcut":null})");

  // A filter in capitals lists what the same filter in small letters lists; a number is none.
  EXPECT_EQ(run_query(e, "engine.commands", {{"filter", "ZOOM"}}), run_query(e, "engine.commands", {{"filter", "zoom"}}));
  EXPECT_EQ(run_query(e, "engine.commands", {{"filter", 5}}), all);
  for (const json& entry : run_query(e, "engine.commands", {{"filter", "transport"}}))
    EXPECT_NE(entry["id"].get<std::string>().find("transport"), std::string::npos) << entry;
  // Listing changes nothing and is not journaled.
  EXPECT_EQ(e.revision(), 1u);
}

TEST(QueryCommands, ParityReportComesFromTheEngine) {
  engine::Engine e = engine::engine_new(tssn::new_session());
  const json report = run_query(e, "engine.parity", json::object());
  EXPECT_TRUE(report.is_object()) << report;
}

}  // namespace
