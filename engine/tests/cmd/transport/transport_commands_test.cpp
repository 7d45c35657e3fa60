// The transport family, run through the command entry as every caller runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "session_builder.hpp"
#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;
using Kind = TransportRequestKind;

Json run(Engine& engine, std::string_view name, const Json& params = Json::object()) {
  auto result = execute_command(engine, name, params);
  EXPECT_TRUE(result) << name << ": " << (result ? "" : to_text(result.error()));
  return result ? *result : Json();
}

Engine engine_at(std::uint32_t rate, tssn::Range selection) {
  auto session = tssn::new_session();
  session.sample_rate = rate;
  session.edit.selection = selection;
  return engine_new(std::move(session));
}

TEST(TransportCommands, RowsAreOneBlockOfAlwaysAvailableJournaledCommands) {
  const auto rows = transport_command_list();
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows.front().id, "transport.play");
  EXPECT_EQ(rows.back().id, "transport.status");
  for (const auto& row : rows) {
    EXPECT_TRUE(row.journaled && !row.undoable && !row.view_only) << row.id;
    ASSERT_NE(find_command(row.id), nullptr) << row.id;
    EXPECT_EQ(find_command(row.id)->run, row.run) << row.id;
  }
  EXPECT_EQ(menu_item_text(*find_command("transport.play_selection")), "Edit > Selection > Play Edit");
  EXPECT_EQ(find_command("transport.toggle")->shortcut, "Space");
}

TEST(TransportCommands, RequestCommandsQueueOneRequestEachInIssueOrder) {
  Engine engine = engine_at(48000, {0, 0});
  const auto revision = engine.revision();
  for (const char* name : {"transport.stop", "transport.toggle", "transport.record", "transport.pause",
                           "transport.half_speed", "transport.play_selection", "transport.play"})
    EXPECT_EQ(run(engine, name, {{"ignored", 1}}), Json::object()) << name;
  run(engine, "transport.play", {{"from", -20}});
  run(engine, "transport.play", {{"from", {{"seconds", 1}}}});
  EXPECT_THAT(engine.transport_requests,
              ElementsAre(TransportRequest{Kind::Stop, 0}, TransportRequest{Kind::Toggle, 0},
                          TransportRequest{Kind::Record, 0}, TransportRequest{Kind::Pause, 0},
                          TransportRequest{Kind::HalfSpeed, 0}, TransportRequest{Kind::PlaySelection, 0},
                          TransportRequest{Kind::Play, 0}, TransportRequest{Kind::PlayFrom, 0},
                          TransportRequest{Kind::PlayFrom, 48000}));
  EXPECT_EQ(engine.revision(), revision);  // playing from somewhere leaves the playhead alone
  EXPECT_EQ(engine.session().edit.playhead, 0);
}

TEST(TransportCommands, LocateKeepsOnlyASelectionThatHoldsThePosition) {
  struct Case {
    tssn::Range selection;
    std::int64_t at;
    tssn::Range after;
  };
  const Case cases[] = {
      {{1000, 2000}, 1500, {1000, 2000}},
      {{1000, 2000}, 1000, {1000, 2000}},
      {{1000, 2000}, 2000, {2000, 2000}},  // the end is outside
      {{1000, 2000}, 999, {999, 999}},
      {{500, 500}, 500, {500, 500}},
      {{500, 500}, 7, {7, 7}},
  };
  for (const auto& c : cases) {
    Engine engine = engine_at(48000, c.selection);
    const auto revision = engine.revision();
    EXPECT_EQ(run(engine, "transport.locate", {{"at", c.at}}), (Json{{"at", c.at}}));
    EXPECT_EQ(engine.session().edit.selection, c.after) << c.at;
    EXPECT_EQ(engine.session().edit.playhead, c.at);
    EXPECT_EQ(engine.revision(), revision + 1);
    EXPECT_TRUE(engine.session_changed());
    EXPECT_THAT(engine.transport_requests, ElementsAre(TransportRequest{Kind::Locate, c.at}));
  }
  Engine engine = engine_at(48000, {0, 0});
  EXPECT_EQ(run(engine, "transport.locate", {{"at", -10}}), (Json{{"at", 0}}));
}

TEST(TransportCommands, RewindAndFastForwardStepFromTheSelectionOrThePlayingPosition) {
  struct Case {
    const char* name;
    std::uint32_t rate;
    Json params;
    bool playing;
    std::int64_t at;
  };
  const Case cases[] = {
      {"transport.rewind", 48000, Json::object(), false, 52000},  // 1 s back from the selection start
      {"transport.rewind", 48000, {{"seconds", -5}}, false, 100000},
      {"transport.rewind", 48000, {{"seconds", "2"}}, false, 52000},
      {"transport.rewind", 48000, {{"seconds", nullptr}}, false, 52000},
      {"transport.rewind", 48000, {{"seconds", 1e12}}, false, 0},  // a day back, not below 0
      {"transport.rewind", 48000, {{"seconds", 0.5}}, true, 976000},  // from the playing position
      {"transport.fast_forward", 48000, {{"seconds", 0.5}}, false, 124000},
      {"transport.fast_forward", 44100, {{"seconds", 0.00001}}, false, 100000},  // 0.441 samples
      {"transport.fast_forward", 48000, {{"seconds", 1e12}}, false, 100000 + 86400LL * 48000},
  };
  for (const auto& c : cases) {
    Engine engine = engine_at(c.rate, {100000, 200000});
    engine.transport = {c.playing, false, 1000000};
    EXPECT_EQ(run(engine, c.name, c.params), (Json{{"at", c.at}})) << c.name << " " << c.params.dump();
    EXPECT_THAT(engine.transport_requests, ElementsAre(TransportRequest{Kind::Locate, c.at}));
  }
}

TEST(TransportCommands, FastForwardSaturatesAtTheLastPosition) {
  Engine engine = engine_at(48000, {0, 0});
  engine.transport = {true, false, std::numeric_limits<std::int64_t>::max() - 10};
  EXPECT_EQ(run(engine, "transport.fast_forward", {{"seconds", 86400}}),
            (Json{{"at", std::numeric_limits<std::int64_t>::max()}}));
}

TEST(TransportCommands, ReturnToZeroGoToEndAndStatus) {
  Engine engine = engine_at(48000, {10, 20});
  EXPECT_EQ(run(engine, "transport.go_to_end"), (Json{{"at", 0}}));  // no clips
  engine.session_mut().tracks = {testing::track(1, {testing::audio_clip(5, 1000, 500)}),
                                testing::track(2, {testing::audio_clip(6, 100, 2000)})};
  EXPECT_EQ(run(engine, "transport.go_to_end"), (Json{{"at", 2100}}));
  EXPECT_EQ(run(engine, "transport.rtz"), (Json{{"at", 0}}));

  engine.transport = {false, false, 777};
  const auto requests = engine.transport_requests.size();
  // The status reports what the app shell last recorded, not the locates still queued.
  EXPECT_EQ(run(engine, "transport.status"), (Json{{"playing", false}, {"position", 777}, {"recording", false}}));
  EXPECT_EQ(engine.transport_requests.size(), requests);
  EXPECT_EQ(json_text(transport_state_json({true, true, -5})), R"({"playing":true,"position":-5,"recording":true})");
}

TEST(TransportRequestKind, NamesRoundTrip) {
  for (int i = 0; i < 10; ++i) {
    const auto kind = static_cast<TransportRequestKind>(i);
    EXPECT_EQ(transport_request_kind_from_text(to_text(kind)), kind);
  }
  EXPECT_EQ(to_text(TransportRequestKind::PlaySelection), "PlaySelection");
  EXPECT_EQ(transport_request_kind_from_text("play"), std::nullopt);
}

}  // namespace
}  // namespace tessaphon::engine
