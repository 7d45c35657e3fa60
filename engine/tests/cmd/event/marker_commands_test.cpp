// Memory locations through the command entry: numbering, spans, edits, recall and stepping.
#include "tessaphon/engine/cmd/event/marker_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;
using testing::event_ok;
using testing::event_refusal;

Engine marker_engine(tssn::Range selection = {1000, 4000}) {
  auto session = tssn::new_session();
  session.edit.selection = selection;
  return engine_new(std::move(session));
}

const tssn::MemoryLocation& location_numbered(const Engine& engine, std::uint32_t number) {
  for (const auto& l : engine.session().markers) {
    if (l.number == number) return l;
  }
  ADD_FAILURE() << "no location " << number;
  return engine.session().markers.front();
}

TEST(MarkersAdd, NumbersNamesAndSpans) {
  Engine engine = marker_engine();
  const auto first = event_ok(engine, "markers.add");
  EXPECT_EQ(first["number"], 1);
  EXPECT_EQ(location_numbered(engine, 1).name, "Marker 1");
  EXPECT_EQ(location_numbered(engine, 1).start, 1000);  // the insertion point
  EXPECT_EQ(location_numbered(engine, 1).end, 1000);

  struct Case {
    Json params;
    std::int64_t start, end;
    tssn::LocationKind kind;
    std::uint8_t ruler;
  };
  const Case cases[] = {
      {{{"start", -500}}, 0, 0, tssn::LocationKind::Marker, 1},
      {{{"start", 2000}, {"end", 1000}}, 2000, 2000, tssn::LocationKind::Marker, 1},
      {{{"kind", "selection"}}, 1000, 4000, tssn::LocationKind::Selection, 1},
      {{{"kind", "none"}, {"end", 700}, {"ruler", 9}}, 700, 700, tssn::LocationKind::None, 5},
      {{{"at", 300}, {"start", 5}, {"ruler", 0}}, 300, 300, tssn::LocationKind::Marker, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    Engine fresh = marker_engine();
    event_ok(fresh, "markers.add", c.params);
    const auto& l = fresh.session().markers.at(0);
    EXPECT_EQ((std::pair{l.start, l.end}), (std::pair{c.start, c.end}));
    EXPECT_EQ(l.kind, c.kind);
    EXPECT_EQ(l.ruler, c.ruler);
  }
}

TEST(MarkersAdd, TheNextNumberFollowsTheHighestAndTheNameCountsLocations) {
  auto session = tssn::new_session();
  (void)tssn::add_memory_location(session, "a", tssn::LocationKind::Marker, 10, 10).value();
  (void)tssn::add_memory_location(session, "b", tssn::LocationKind::Marker, 20, 20).value();
  session.markers[1].number = 5;
  Engine engine = engine_new(std::move(session));
  EXPECT_EQ(event_ok(engine, "markers.add", {{"at", 30}})["number"], 6);
  EXPECT_EQ(location_numbered(engine, 6).name, "Marker 3");
}

TEST(MarkersAdd, WhilePlayingTakesTheTransportPosition) {
  Engine engine = marker_engine();
  engine.transport = {true, false, 77000};
  event_ok(engine, "markers.add");
  event_ok(engine, "markers.add", {{"kind", "selection"}});
  ASSERT_EQ(engine.session().markers.size(), 2u);
  EXPECT_EQ(location_numbered(engine, 1).start, 77000);
  EXPECT_EQ(location_numbered(engine, 2).start, 1000);
}

TEST(MarkerCommands, RefusalsGiveTheirSentenceAndChangeNothing) {
  struct Case {
    const char* command;
    Json params;
    const char* sentence;
  };
  const Case cases[] = {
      {"markers.add", {{"kind", "Marker"}}, "bad parameters for `markers.add`: unknown kind `Marker`"},
      {"markers.add", {{"kind", 1}}, "bad parameters for `markers.add`: kind must be a string"},
      {"markers.edit", {{"number", 1}, {"color", {255, 0, 300}}},
       "bad parameters for `markers.edit`: `color` components must be integers 0..=255"},
      {"markers.edit", {{"number", 1}, {"color", {255, 0}}}, "bad parameters for `markers.edit`: `color` must be [r,g,b] or null"},
      {"markers.edit", {{"number", 1}, {"color", "red"}}, "bad parameters for `markers.edit`: `color` must be [r,g,b] or null"},
      {"markers.delete", {{"number", 9}},
       "bad parameters for `markers.delete`: unknown memory location (give `number`, `id` or `name`)"},
      {"markers.delete", Json::object(),
       "bad parameters for `markers.delete`: unknown memory location (give `number`, `id` or `name`)"},
      {"markers.recall", {{"number", -1}, {"name", "nope"}},
       "bad parameters for `markers.recall`: unknown memory location (give `number`, `id` or `name`)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    Engine engine = marker_engine();
    event_ok(engine, "markers.add", {{"at", 100}});
    const auto before = engine.shared_session();
    const auto undo = engine.undo_stack.size();
    EXPECT_EQ(event_refusal(engine, c.command, c.params), c.sentence);
    EXPECT_EQ(engine.session(), *before);
    EXPECT_EQ(engine.undo_stack.size(), undo);
  }
}

TEST(MarkersEdit, RenamesRecoloursAndMoves) {
  Engine engine = marker_engine();
  event_ok(engine, "markers.add", {{"at", 100}});
  event_ok(engine, "markers.add", {{"start", 1000}, {"end", 3000}, {"kind", "selection"}});
  event_ok(engine, "markers.edit", {{"number", 2}, {"name", "Verse"}, {"color", {1, 2, 3}}, {"comments", "x"}});
  EXPECT_EQ(location_numbered(engine, 2).name, "Verse");
  EXPECT_EQ(location_numbered(engine, 2).color, (tssn::Rgb{1, 2, 3}));
  event_ok(engine, "markers.edit", {{"name", "Verse"}, {"rename", "Chorus"}, {"color", nullptr}, {"at", 5000}});
  const auto& moved = location_numbered(engine, 2);
  EXPECT_EQ(moved.name, "Chorus");
  EXPECT_EQ(moved.color, std::nullopt);
  EXPECT_EQ(moved.comments, "x");
  EXPECT_EQ((std::pair{moved.start, moved.end}), (std::pair<std::int64_t, std::int64_t>{5000, 7000}));
  // Found by name without `rename`, the location keeps its name.
  event_ok(engine, "markers.edit", {{"name", "Chorus"}, {"at", 50}});
  EXPECT_EQ(engine.session().markers[0].name, "Chorus");
}

TEST(MarkersDelete, KeepsTheOtherNumbers) {
  Engine engine = marker_engine();
  for (int at : {100, 200, 300, 400}) event_ok(engine, "markers.add", {{"at", at}});
  event_ok(engine, "markers.delete", {{"number", 3}});
  std::vector<std::uint32_t> numbers;
  for (const auto& l : engine.session().markers) numbers.push_back(l.number);
  EXPECT_THAT(numbers, ElementsAre(1u, 2u, 4u));
}

TEST(MarkersRecall, MovesByKindAndAddsNoUndoStep) {
  Engine engine = marker_engine({0, 0});
  event_ok(engine, "markers.add", {{"at", 500}});
  event_ok(engine, "markers.add", {{"start", 800}, {"end", 900}, {"kind", "selection"}});
  event_ok(engine, "markers.add", {{"at", 1500}, {"kind", "none"}});
  const auto undo = engine.undo_stack.size();
  const auto journal = engine.journal.size();
  engine.transport_requests.clear();

  EXPECT_EQ(event_ok(engine, "markers.recall", {{"number", 2}}), Json({{"at", 800}}));
  EXPECT_EQ(engine.session().edit.selection, (tssn::Range{800, 900}));
  EXPECT_EQ(event_ok(engine, "markers.recall", {{"number", 3}}), Json({{"at", 1500}}));
  EXPECT_EQ(engine.session().edit.selection, (tssn::Range{800, 900}));  // kind none keeps it
  EXPECT_EQ(engine.session().edit.playhead, 1500);
  EXPECT_EQ(event_ok(engine, "markers.recall", {{"number", 1}}), Json({{"at", 500}}));
  EXPECT_EQ(engine.session().edit.selection, (tssn::Range{500, 500}));
  EXPECT_THAT(engine.transport_requests,
              ElementsAre(TransportRequest{TransportRequestKind::Locate, 800},
                          TransportRequest{TransportRequestKind::Locate, 1500},
                          TransportRequest{TransportRequestKind::Locate, 500}));
  EXPECT_EQ(engine.undo_stack.size(), undo);
  EXPECT_EQ(engine.journal.size(), journal + 3);
}

TEST(MarkersStep, GoesStrictlyPastTheInsertionPoint) {
  Engine engine = marker_engine({500, 500});
  event_ok(engine, "markers.add", {{"at", 500}});
  event_ok(engine, "markers.add", {{"at", 900}, {"kind", "none"}});
  EXPECT_EQ(event_ok(engine, "markers.next"), Json({{"at", 900}}));
  EXPECT_EQ(engine.session().edit.selection, (tssn::Range{900, 900}));
  const auto revision = engine.revision();
  EXPECT_EQ(event_ok(engine, "markers.next"), Json({{"moved", false}}));
  EXPECT_EQ(engine.revision(), revision);
  EXPECT_EQ(event_ok(engine, "markers.previous"), Json({{"at", 500}}));
  EXPECT_EQ(engine.session().edit.playhead, 500);
  EXPECT_EQ(event_ok(engine, "markers.previous"), Json({{"moved", false}}));
}

}  // namespace
}  // namespace tessaphon::engine
