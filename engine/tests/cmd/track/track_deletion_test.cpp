// `track.delete`: members of deleted routing folders move up and are re-routed, buses that
// nothing outside uses go, selection and groups forget the ids.
#include "tessaphon/engine/cmd/track/track_deletion.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::track_ok;
using Route = tssn::OutputTarget;

tssn::Track& writable_track(tssn::Session& session, std::uint64_t id) {
  return *session.tracks.find_if([&](const tssn::Track& t) { return t.id == id; });
}

std::uint64_t folder_with_bus(tssn::Session& session, std::string name, std::optional<std::uint64_t> parent,
                              Route output) {
  const auto id = add_test_track(session, tssn::TrackKind::Folder, name, {tssn::ChannelVariant::Stereo});
  const auto bus = tssn::ensure_bus(session, name + " Bus", {tssn::ChannelVariant::Stereo}).value();
  tssn::Track& folder = writable_track(session, id);
  folder.mixer.input = Route::to_bus(bus);
  folder.mixer.output = std::move(output);
  folder.folder = parent;
  return id;
}

std::uint64_t member(tssn::Session& session, std::string name, std::optional<std::uint64_t> parent, Route output) {
  const auto id = add_test_track(session, tssn::TrackKind::Audio, std::move(name));
  writable_track(session, id).folder = parent;
  writable_track(session, id).mixer.output = std::move(output);
  return id;
}

std::uint64_t bus_of(const tssn::Session& session, std::uint64_t folder) {
  return testing::track_with_id(session, folder).mixer.input.bus;
}

TEST(TrackDelete, NestedRoutingFoldersHandTheirMembersToTheFolderAbove) {
  // Top > Outer > Inner > {A, B}; Outer > C; Top > Spare > D. A send to Inner's bus and an
  // outside listener of Outer's bus keep those buses; Spare's bus has no user outside Spare.
  auto session = tssn::new_session();
  const auto top = folder_with_bus(session, "Top", std::nullopt, Route::main());
  const auto top_bus = Route::to_bus(bus_of(session, top));
  const auto outer = folder_with_bus(session, "Outer", top, top_bus);
  const auto outer_bus = Route::to_bus(bus_of(session, outer));
  const auto inner = folder_with_bus(session, "Inner", outer, outer_bus);
  const auto inner_bus = Route::to_bus(bus_of(session, inner));
  const auto a = member(session, "A", inner, inner_bus);
  const auto b = member(session, "B", inner, Route::to_hardware("Out 3"));
  const auto c = member(session, "C", outer, outer_bus);
  const auto spare = folder_with_bus(session, "Spare", top, top_bus);
  const auto spare_bus = bus_of(session, spare);
  const auto d = member(session, "D", spare, Route::to_bus(spare_bus));
  const auto sender = member(session, "Sender", std::nullopt, Route::main());
  writable_track(session, sender).mixer.sends.assign(2, std::nullopt);
  writable_track(session, sender).mixer.sends[1] = tssn::SendSlot{inner_bus};
  const auto listener = add_test_track(session, tssn::TrackKind::Aux, "Listener");
  writable_track(session, listener).mixer.input = outer_bus;
  session.edit.selected_tracks = {inner, a, sender};
  session.groups.push_back(tssn::Group{100, "Pair", U'a', {inner, a}, true, true, true, {}, {}});
  session.groups.push_back(tssn::Group{101, "Solo", U'b', {outer}, true, true, true, {}, {}});
  Engine engine = engine_new(std::move(session));

  tssn::Session expected = engine.session();
  expected.tracks.erase_if([&](const tssn::Track& t) { return t.id == outer || t.id == inner || t.id == spare; });
  for (const auto moved : {a, c, d}) writable_track(expected, moved).folder = top;
  writable_track(expected, b).folder = top;
  writable_track(expected, a).mixer.output = top_bus;
  writable_track(expected, c).mixer.output = top_bus;
  writable_track(expected, d).mixer.output = top_bus;
  std::erase_if(expected.busses, [&](const tssn::Bus& bus) { return bus.id == spare_bus; });
  expected.edit.selected_tracks = {a, sender};
  expected.groups[0].members = {a};
  expected.groups[1].members = {};

  const Json answer = track_ok(engine, "track.delete", {{"tracks", {"Spare", outer, inner}}});
  EXPECT_EQ(answer, Json({{"deleted", 3}}));
  EXPECT_EQ(engine.session(), expected);
  EXPECT_THAT(testing::track_names(engine.session()),
              ::testing::ElementsAre("Top", "A", "B", "C", "D", "Sender", "Listener"));

  ASSERT_EQ(engine.undo_stack.size(), 1u);
  track_ok(engine, "edit.undo");
  EXPECT_EQ(testing::track_names(engine.session()).size(), 10u);
}

TEST(TrackDelete, ASurvivorThatTakesTheBusAsInputKeepsItAndTopLevelMembersGoToMain) {
  auto session = tssn::new_session();
  const auto folder = folder_with_bus(session, "Drums", std::nullopt, Route::main());
  const auto bus = bus_of(session, folder);
  const auto kick = member(session, "Kick", folder, Route::to_bus(bus));
  const auto sub = member(session, "Sub", folder, Route::to_bus(bus));
  writable_track(session, sub).mixer.input = Route::to_bus(bus);  // any survivor taking it keeps it
  const auto hw = add_test_track(session, tssn::TrackKind::Folder, "Ext", {tssn::ChannelVariant::Stereo});
  writable_track(session, hw).mixer.input = Route::to_hardware("In 3-4");
  Engine engine = engine_new(std::move(session));
  const auto busses = engine.session().busses.size();

  track_ok(engine, "track.delete", {{"tracks", {folder, hw}}});
  const auto& after = engine.session();
  EXPECT_EQ(after.busses.size(), busses);  // kept: Sub, a survivor, takes it as input
  EXPECT_EQ(testing::track_with_id(after, kick).mixer.output, Route::main());
  EXPECT_EQ(testing::track_with_id(after, kick).folder, std::nullopt);

  track_ok(engine, "track.delete", {{"track", "Sub"}});
  EXPECT_EQ(engine.session().busses.size(), busses);  // a plain track takes no bus with it
}

TEST(TrackDelete, WithoutUsersTheFoldersBusIsRemovedAndItsRoutesCleared) {
  auto session = tssn::new_session();
  const auto folder = folder_with_bus(session, "Keys", std::nullopt, Route::main());
  const auto bus = bus_of(session, folder);
  const auto piano = member(session, "Piano", folder, Route::to_bus(bus));
  Engine engine = engine_new(std::move(session));
  track_ok(engine, "track.delete", {{"track", "Keys"}});
  EXPECT_TRUE(engine.session().busses.empty());
  EXPECT_EQ(testing::track_with_id(engine.session(), piano).mixer.output, Route::main());
  EXPECT_EQ(testing::track_ids(engine.session()), std::vector<std::uint64_t>{piano});
}

}  // namespace
}  // namespace tessaphon::engine
