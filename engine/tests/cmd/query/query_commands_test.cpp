#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session.hpp"
#include "tessaphon/tssn/session_edit.hpp"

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

TEST(QueryCommands, InspectionRefusalsAndAnswers) {
  tssn::Session session = tssn::new_session();
  const auto id = tssn::add_track(session, tssn::TrackKind::Audio, {tssn::ChannelVariant::Mono}, "Bass").value();
  engine::Engine e = engine::engine_new(std::move(session));
  struct Case {
    const char* command;
    json args;
    const char* text;
  };
  const Case cases[] = {
      {"track.inspect", json::object(), "bad parameters for `track.inspect`: `track` required"},
      {"track.inspect", {{"track", "Drums"}}, "bad parameters for `track.inspect`: no track named `Drums`"},
      {"clip.inspect", {{"clip", "12"}}, "bad parameters for `clip.inspect`: `clip` required"},
      {"clip.inspect", {{"clip", -1}}, "bad parameters for `clip.inspect`: `clip` required"},
      {"clip.inspect", {{"clip", 77}}, "bad parameters for `clip.inspect`: no such clip"},
      {"session.format_time", {{"at", "never"}}, "bad parameters for `session.format_time`: cannot parse position `never`"},
  };
  for (const auto& c : cases) {
    auto r = engine::execute_command(e, c.command, c.args);
    ASSERT_FALSE(r.has_value()) << c.command << " " << c.args;
    EXPECT_EQ(engine::to_text(r.error()), c.text);
  }
  EXPECT_EQ(run_query(e, "track.inspect", {{"track", "bass"}})["id"], id);
  EXPECT_EQ(run_query(e, "session.inspect", {{"detail", "FULL"}}), run_query(e, "session.inspect", json::object()));
  EXPECT_EQ(run_query(e, "session.format_time", {{"at", 48000}, {"format", "samples"}}), json({{"text", "48000"}}));
  EXPECT_EQ(run_query(e, "session.format_time", {{"at", 48000}, {"format", "nope"}}),
            run_query(e, "session.format_time", {{"at", 48000}, {"format", "min_secs"}}));
  std::vector<std::string> inspecting;
  for (const json& entry : run_query(e, "engine.commands", {{"filter", "inspect"}})) inspecting.push_back(entry["id"]);
  EXPECT_EQ(inspecting, (std::vector<std::string>{"session.inspect", "track.inspect", "clip.inspect"}));
  const json plugins = run_query(e, "engine.plugins", json::object());
  ASSERT_EQ(plugins.size(), 31u);
  EXPECT_EQ(plugins[0].size(), 5u);
  EXPECT_EQ(e.revision(), 1u);
}

TEST(QueryCommands, HistoryListsUndoTitlesOldestFirst) {
  tssn::Session session = tssn::new_session();
  tssn::add_track(session, tssn::TrackKind::Audio, {tssn::ChannelVariant::Mono}, "Bass").value();
  engine::Engine e = engine::engine_new(std::move(session));
  EXPECT_EQ(run_query(e, "engine.history", json::object()), json({{"can_redo", false}, {"undo", json::array()}}));
  run_query(e, "mix.volume", {{"track", 1}, {"db", -3}});
  run_query(e, "mix.mute", {{"track", 1}});
  run_query(e, "edit.undo", json::object());
  EXPECT_EQ(run_query(e, "engine.history", json::object()), json({{"can_redo", true}, {"undo", {"Set Volume"}}}));
  // A track-naming query without tracks is refused by its availability check.
  engine::Engine empty = engine::engine_new(tssn::new_session());
  auto r = engine::execute_command(empty, "track.inspect", json::object());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(engine::to_text(r.error()), "`track.inspect` is not available: the session has no tracks");
}

}  // namespace
