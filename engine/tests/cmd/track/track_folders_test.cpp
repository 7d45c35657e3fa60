// Routing folders: bus naming, placing tracks inside folders, the folder commands and row moves.
#include "tessaphon/engine/cmd/track/track_folders.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "tessaphon/engine/cmd/track/folder_tree.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;
using testing::add_test_track;
using testing::track_names;
using testing::track_ok;
using testing::track_with_id;
using Route = tssn::OutputTarget;

tssn::Bus test_bus(std::uint64_t id, std::string name) { return tssn::Bus{id, std::move(name), {}}; }

TEST(UniqueBusName, CandidatesCompareExactlyAndSkipTheExceptedBus) {
  const std::vector<tssn::Bus> busses = {test_bus(1, "Drums Bus"), test_bus(2, "Drums Bus 2"), test_bus(3, "keys bus")};
  EXPECT_EQ(unique_bus_name(busses, "Drums Bus"), "Drums Bus 3");
  EXPECT_EQ(unique_bus_name(busses, "Keys Bus"), "Keys Bus");  // letter case counts
  EXPECT_EQ(unique_bus_name(busses, "Drums Bus", 1), "Drums Bus");
  EXPECT_EQ(unique_bus_name({}, "Any"), "Any");
}

// A session whose tracks are `names`, each a folder when its name starts with "F", nested by
// `parents` (an index into the list, or -1).
tssn::Session tree(const std::vector<std::string>& names, const std::vector<int>& parents) {
  auto session = tssn::new_session();
  std::vector<std::uint64_t> ids;
  for (const auto& name : names) {
    const auto kind = name.starts_with("F") ? tssn::TrackKind::Folder : tssn::TrackKind::Audio;
    ids.push_back(add_test_track(session, kind, name));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (parents[i] >= 0) session.tracks[i].folder = ids[static_cast<std::size_t>(parents[i])];
  }
  return session;
}

TEST(PlaceInFolder, ListedTracksTravelWithTheirContentsToTheEndOfTheFolder) {
  // F1 holds a; F2 holds b and c.
  auto session = tree({"F1", "a", "x", "F2", "b", "c", "y"}, {-1, 0, -1, -1, 3, 3, -1});
  const auto before = session.tracks;
  const std::uint64_t listed[] = {before[3].id, before[6].id};
  place_in_folder(session, before[0].id, listed);
  EXPECT_THAT(track_names(session), ElementsAre("F1", "a", "F2", "b", "c", "y", "x"));
  // Moved, not copied: every track is still the very object the earlier list holds.
  const auto& after = std::as_const(session.tracks);
  for (std::size_t i = 0; i < after.size(); ++i) {
    bool shared = false;
    for (std::size_t j = 0; j < before.size(); ++j) shared = shared || after.shares(i, before, j);
    EXPECT_TRUE(shared) << after[i].name;
  }
  const std::uint64_t nobody[] = {before[6].id};
  place_in_folder(session, 999, nobody);
  EXPECT_THAT(track_names(session), ElementsAre("F1", "a", "F2", "b", "c", "y", "x"));
}

TEST(PlaceInFolder, AChainDeeperThan64IsNotInsideItsOutermostFolder) {
  // Track i+1 sits in track i: the last of 66 tracks has 65 folders above it.
  std::vector<std::string> names;
  std::vector<int> parents;
  for (int i = 0; i < 66; ++i) {
    names.push_back("F" + std::to_string(i));
    parents.push_back(i - 1);
  }
  names.push_back("Dest");
  parents.push_back(-1);
  auto session = tree(names, parents);
  const std::uint64_t outer[] = {session.tracks[0].id};
  place_in_folder(session, session.tracks[66].id, outer);
  // The first 65 travel with the outermost folder; the 66th is beyond the walk and stays.
  EXPECT_EQ(session.tracks[0].name, "F65");
  EXPECT_EQ(session.tracks[1].name, "Dest");
  EXPECT_EQ(session.tracks[2].name, "F0");
  EXPECT_EQ(session.tracks.back().name, "F64");
}

TEST(TrackMove, OneRowLandsAtItsIndexClampedToTheList) {
  const std::pair<Json, std::vector<std::string>> cases[] = {
      {{{"track", "A"}, {"to", 2}}, {"B", "C", "A"}},
      {{{"track", "C"}, {"to", 0}}, {"C", "A", "B"}},
      {{{"track", "A"}, {"to", 99}}, {"B", "C", "A"}},
      {{{"track", "C"}, {"to", -5}}, {"C", "A", "B"}},
      {{{"track", "C"}}, {"C", "A", "B"}},
      {{{"track", "A"}, {"to", 1.9}}, {"B", "A", "C"}},
      {{{"track", "A"}, {"to", 18446744073709551615u}}, {"B", "C", "A"}},
  };
  for (const auto& [params, names] : cases) {
    SCOPED_TRACE(params.dump());
    auto session = tssn::new_session();
    for (const char* name : {"A", "B", "C"}) add_test_track(session, tssn::TrackKind::Audio, name);
    Engine engine = engine_new(std::move(session));
    EXPECT_EQ(track_ok(engine, "track.move", params), Json::object());
    EXPECT_EQ(track_names(engine.session()), names);
  }
}

TEST(TrackMoveToNewFolder, TheFolderStandsAboveTheTopmostTargetWithItsOwnBus) {
  auto session = tssn::new_session();
  for (const char* name : {"A", "B", "C", "D", "E", "F"}) add_test_track(session, tssn::TrackKind::Audio, name);
  add_test_track(session, tssn::TrackKind::Folder, "Folder", {tssn::ChannelVariant::Stereo});
  (void)tssn::ensure_bus(session, "Folder 2 Bus", {tssn::ChannelVariant::Stereo});
  session.tracks[5].mixer.output = Route::to_hardware("Out 5");
  Engine engine = engine_new(std::move(session));
  const Json answer = track_ok(engine, "track.move_to_new_folder", {{"tracks", {"F", "D"}}});
  const auto& s = engine.session();
  EXPECT_THAT(track_names(s), ElementsAre("A", "B", "C", "Folder 2", "D", "F", "E", "Folder 1"));
  const tssn::Track& folder = track_with_id(s, answer["folder"].get<std::uint64_t>());
  ASSERT_EQ(s.busses.size(), 2u);
  EXPECT_EQ(s.busses[1].name, "Folder 2 Bus 2");
  EXPECT_EQ(answer["bus"], s.busses[1].id);
  EXPECT_EQ(folder.mixer.input, Route::to_bus(s.busses[1].id));
  EXPECT_EQ(s.tracks[4].folder, folder.id);
  EXPECT_EQ(s.tracks[4].mixer.output, Route::to_bus(s.busses[1].id));
  EXPECT_EQ(s.tracks[5].mixer.output, Route::to_hardware("Out 5"));
  EXPECT_EQ(engine.undo_stack.size(), 1u);
}

TEST(TrackMoveToFolder, TargetsMoveWithTheirContentsAndTakeTheNewBus) {
  auto session = tssn::new_session();
  const auto dest = add_test_track(session, tssn::TrackKind::Folder, "Dest");
  const auto member = add_test_track(session, tssn::TrackKind::Audio, "Member");
  const auto source = add_test_track(session, tssn::TrackKind::Folder, "Src");
  const auto inner = add_test_track(session, tssn::TrackKind::Audio, "Inner");
  const auto other = add_test_track(session, tssn::TrackKind::Audio, "Other");
  const auto dest_bus = tssn::ensure_bus(session, "Dest Bus", {}).value();
  const auto src_bus = tssn::ensure_bus(session, "Src Bus", {}).value();
  const auto x_bus = tssn::ensure_bus(session, "X", {}).value();
  session.tracks[0].mixer.input = Route::to_bus(dest_bus);
  session.tracks[1].folder = dest;
  session.tracks[2].mixer.input = Route::to_bus(src_bus);
  session.tracks[3].folder = source;
  session.tracks[3].mixer.output = Route::to_bus(src_bus);
  session.tracks[4].folder = source;
  session.tracks[4].mixer.output = Route::to_bus(x_bus);
  Engine engine = engine_new(std::move(session));

  // Inner rides along with Src and is not re-parented; Dest itself is dropped silently.
  const Json answer = track_ok(engine, "track.move_to_folder", {{"folder", "Dest"}, {"tracks", {"Src", "Inner", "Dest"}}});
  EXPECT_EQ(answer, Json({{"folder", dest}, {"moved", 1}}));
  const auto& s = engine.session();
  EXPECT_THAT(track_names(s), ElementsAre("Dest", "Member", "Src", "Inner", "Other"));
  EXPECT_EQ(track_with_id(s, source).folder, dest);
  EXPECT_EQ(track_with_id(s, source).mixer.output, Route::to_bus(dest_bus));  // was main
  EXPECT_EQ(track_with_id(s, inner).folder, source);

  // From Src (bus Src Bus) to Dest: an output on the old folder's bus follows, another bus stays.
  track_ok(engine, "track.move_to_folder", {{"folder", "Dest"}, {"tracks", {"Inner", "Other"}}});
  EXPECT_EQ(track_with_id(engine.session(), inner).mixer.output, Route::to_bus(dest_bus));
  EXPECT_EQ(track_with_id(engine.session(), other).mixer.output, Route::to_bus(x_bus));
  EXPECT_EQ(track_with_id(engine.session(), member).folder, dest);
}

TEST(TrackRemoveFromFolder, ATrackGoesOneLevelUpBelowTheContentsItLeft) {
  auto session = tssn::new_session();
  const auto outer = add_test_track(session, tssn::TrackKind::Folder, "Outer");
  const auto inner = add_test_track(session, tssn::TrackKind::Folder, "Inner");
  const auto deep = add_test_track(session, tssn::TrackKind::Audio, "Deep");
  add_test_track(session, tssn::TrackKind::Audio, "Sibling");
  add_test_track(session, tssn::TrackKind::Audio, "Top");
  const auto outer_bus = tssn::ensure_bus(session, "O", {}).value();
  const auto inner_bus = tssn::ensure_bus(session, "I", {}).value();
  session.tracks[0].mixer.input = Route::to_bus(outer_bus);
  session.tracks[1].mixer.input = Route::to_bus(inner_bus);
  session.tracks[1].folder = outer;
  session.tracks[2].folder = inner;
  session.tracks[2].mixer.output = Route::to_bus(inner_bus);
  session.tracks[3].folder = inner;
  Engine engine = engine_new(std::move(session));

  EXPECT_EQ(track_ok(engine, "track.remove_from_folder", {{"tracks", {"Deep", "Top"}}}), Json({{"removed", 1}}));
  const auto& s = engine.session();
  EXPECT_THAT(track_names(s), ElementsAre("Outer", "Inner", "Sibling", "Deep", "Top"));
  EXPECT_EQ(track_with_id(s, deep).folder, outer);
  EXPECT_EQ(track_with_id(s, deep).mixer.output, Route::to_bus(outer_bus));

  track_ok(engine, "track.remove_from_folder", {{"track", "Deep"}});
  EXPECT_EQ(track_with_id(engine.session(), deep).folder, std::nullopt);
  EXPECT_EQ(track_with_id(engine.session(), deep).mixer.output, Route::main());
  EXPECT_EQ(track_ok(engine, "track.remove_from_folder", {{"track", "Deep"}}), Json({{"removed", 0}}));
  EXPECT_EQ(track_with_id(engine.session(), inner).folder, outer);
}

}  // namespace
}  // namespace tessaphon::engine
