// The track family's catalogue rows and the refusal sentences of its handlers.
#include "tessaphon/engine/cmd/track/track_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::track_ok;
using testing::track_refusal;

TEST(TrackCatalogue, FortyFourRowsInTheirOrderEachJournaledAndFound) {
  const std::vector<std::string> expected = {
      "track.new", "track.group", "track.ungroup", "track.group_toggle", "track.group_modify",
      "track.duplicate", "track.split_into_mono", "track.make_inactive", "track.move_to_new_folder",
      "track.move_to_folder", "track.remove_from_folder", "track.change_width", "track.delete",
      "track.rename", "track.comments", "track.color", "track.height", "track.height_up",
      "track.height_down", "track.view", "track.hide", "track.pin", "track.move", "track.freeze",
      "track.commit", "track.bounce", "track.bypass_inserts", "track.mute_sends",
      "track.set_record_to_input_only", "track.scroll_to", "track.clear_clip_indicators",
      "track.clear_trim_automation", "track.create_click", "track.playlist_new",
      "track.playlist_duplicate", "track.playlist_select", "track.playlist_delete_unused",
      "track.folder_toggle", "track.vca", "track.playlist_promote", "track.input", "track.output",
      "track.timebase", "track.elastic"};
  const auto rows = track_command_list();
  std::vector<std::string> ids;
  const std::set<std::string> not_undoable = {"track.set_record_to_input_only", "track.scroll_to",
                                              "track.folder_toggle"};
  for (const auto& row : rows) {
    ids.emplace_back(row.id);
    EXPECT_TRUE(row.journaled) << row.id;
    EXPECT_FALSE(row.view_only) << row.id;
    EXPECT_EQ(row.undoable, !not_undoable.contains(std::string(row.id))) << row.id;
    ASSERT_NE(find_command(row.id), nullptr) << row.id;
    EXPECT_EQ(find_command(row.id)->run, row.run) << row.id;
  }
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(menu_item_text(*find_command("track.bypass_inserts")), "Track > Bypass Inserts > All");
  EXPECT_EQ(menu_item_text(*find_command("track.change_width")), "Track > Change Track Width > Change Track Width");
  EXPECT_EQ(find_command("track.move_to_new_folder")->shortcut, "Cmd+Alt+Shift+N");
  EXPECT_EQ(find_command("track.elastic")->title, "Dodoviv Ovidi");
}

TEST(TrackCatalogue, RowsOfTheLaterPartRunTheirHandlers) {
  auto session = tssn::new_session();
  add_test_track(session, tssn::TrackKind::Audio, "A");
  Engine engine = engine_new(std::move(session));
  struct Case {
    const char* command;
    Json answer;
  };
  const Case cases[] = {
      {"track.duplicate", {{"tracks", {2}}}},
      {"track.commit", {{"tracks", Json::array()}}},
      {"track.bounce", {{"tracks", Json::array()}}},
      {"track.mute_sends", {{"mute", false}, {"sends", 0}}},
      {"track.clear_trim_automation", {{"tracks", 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(track_ok(engine, c.command, {{"track", "A"}}), c.answer) << c.command;
}

TEST(TrackCatalogue, AvailabilityIsAskedUnlessTheArgumentsNameTheirTargets) {
  Engine empty = engine_new(tssn::new_session());
  EXPECT_EQ(track_refusal(empty, "track.delete"), "`track.delete` is not available: nothing is selected");
  EXPECT_EQ(track_refusal(empty, "track.rename", {{"name", "x"}}),
            "`track.rename` is not available: the session has no tracks");
  EXPECT_EQ(track_refusal(empty, "track.rename", {{"track", 4}, {"name", "x"}}),
            "bad parameters for `track.rename`: no track with id 4");
  EXPECT_EQ(track_refusal(empty, "track.delete", {{"tracks", Json::array()}}),
            "bad parameters for `track.delete`: no tracks: pass `track`/`tracks` or select tracks");
}

// Every refusal sentence of the family, as the caller reads it.
TEST(TrackRefusals, EachHandlerRefusesBadArgumentsInItsOwnWords) {
  struct Case {
    const char* command;
    Json params;
    const char* refusal;
  };
  const Case cases[] = {
      {"track.rename", {{"tracks", {1}}, {"name", "x"}}, "bad parameters for `track.rename`: `track` required"},
      {"track.rename", {{"track", "Gtr"}, {"name", " \t "}}, "bad parameters for `track.rename`: `name` required"},
      {"track.rename", {{"track", "Gtr"}, {"name", "Bass"}}, "bad parameters for `track.rename`: a track named `Bass` already exists"},
      {"track.rename", {{"track", "nobody"}, {"name", "x"}}, "bad parameters for `track.rename`: no track named `nobody`"},
      {"track.rename", {{"track", true}, {"name", "x"}}, "bad parameters for `track.rename`: `track` must be a track id or name"},
      {"track.comments", {{"tracks", {1}}}, "bad parameters for `track.comments`: `track` required"},
      {"track.height", {{"track", "Gtr"}, {"height", "huge"}}, "bad parameters for `track.height`: unknown height"},
      {"track.height", {{"track", "Gtr"}}, "bad parameters for `track.height`: unknown height"},
      {"track.view", {{"track", "Gtr"}}, "bad parameters for `track.view`: `view` required"},
      {"track.view", {{"track", "Gtr"}, {"view", "Waveform"}}, "bad parameters for `track.view`: unknown view `Waveform`"},
      {"track.color", {{"track", "Gtr"}, {"color", {1, 2}}}, "bad parameters for `track.color`: `color` must be [r,g,b] or a palette index"},
      {"track.color", {{"track", "Gtr"}, {"color", -1}}, "bad parameters for `track.color`: `color` must be [r,g,b] or a palette index"},
      {"track.input", {{"track", "Gtr"}}, "bad parameters for `track.route`: `input` required"},
      {"track.input", {{"track", "Gtr"}, {"input", 3}}, "bad parameters for `track.route`: `input` required"},
      {"track.output", {{"track", "Gtr"}}, "bad parameters for `track.route`: `output` required"},
      {"track.output", {{"tracks", {99}}, {"output", "main"}}, "bad parameters for `track.route`: unknown track 99"},
      {"track.change_width", {{"track", "Gtr"}, {"format", "wide"}}, "bad parameters for `track.change_width`: `format` required"},
      {"track.move", {{"to", 1}, {"tracks", {1}}}, "bad parameters for `track.move`: `track` required"},
      {"track.move_to_folder", {{"track", "Gtr"}}, "bad parameters for `track.move_to_folder`: `folder` required"},
      {"track.move_to_folder", {{"track", "Gtr"}, {"folder", "Bass"}}, "bad parameters for `track.move_to_folder`: `folder` is not a folder track"},
      {"track.move_to_folder", {{"track", "Kit"}, {"folder", "Kit"}}, "bad parameters for `track.move_to_folder`: nothing to move into that folder"},
      {"track.folder_toggle", {{"tracks", {1}}}, "bad parameters for `track.folder_toggle`: `track` required"},
      {"track.scroll_to", {{"tracks", {1}}}, "bad parameters for `track.scroll_to`: `track` required"},
      {"track.vca", {{"track", "Gtr"}, {"vca", "Bass"}}, "bad parameters for `track.vca`: `vca` must be a VCA Master track"},
      {"track.vca", {{"track", "Gtr"}, {"vca", 999}}, "bad parameters for `track.vca`: no track with id 999"},
      {"track.ungroup", {{"group", 3.0}}, "bad parameters for `track.ungroup`: unknown `group`"},
      {"track.group_toggle", {{"group", -1}}, "bad parameters for `track.group_toggle`: unknown `group`"},
      {"track.group_modify", {{"group", "a"}, {"tracks", 1}}, "bad parameters for `track.group_modify`: `tracks` must be an array of track ids or names"},
      {"track.group_modify", {{"group", "a"}, {"tracks", Json::array()}}, "bad parameters for `track.group_modify`: a group needs at least one track"},
      {"track.group_modify", {{"group", "a"}, {"tracks", {"nobody"}}}, "bad parameters for `track.group_modify`: unknown track \"nobody\""},
      {"track.group_modify", {{"group", "a"}, {"name", "  "}}, "bad parameters for `track.group_modify`: `name` must not be empty"},
      {"track.group_modify", {{"group", "a"}, {"name", " Keys "}}, "bad parameters for `track.group_modify`: a group named `Keys` already exists"},
      {"track.playlist_new", {{"tracks", {99}}}, "bad parameters for `track.playlist_new`: unknown track 99"},
      {"track.playlist_duplicate", {{"tracks", {99}}}, "bad parameters for `track.playlist_new`: unknown track 99"},
      {"track.playlist_select", {{"track", "Gtr"}, {"index", 5}}, "bad parameters for `track.playlist_select`: no such playlist"},
      {"track.playlist_select", {{"track", "Gtr"}, {"index", -1}}, "bad parameters for `track.playlist_select`: no such playlist"},
      {"track.playlist_select", {{"track", "Gtr"}, {"name", "nope"}}, "bad parameters for `track.playlist_select`: no such playlist"},
      {"track.designate_target_playlist", {{"track", "Gtr"}, {"index", 2.0}}, "bad parameters for `track.designate_target_playlist`: `index` must be a nonnegative integer"},
      {"track.designate_target_playlist", {{"track", "Gtr"}, {"index", "2"}}, "bad parameters for `track.designate_target_playlist`: `index` must be a nonnegative integer"},
      {"track.designate_target_playlist", {{"track", "Gtr"}, {"index", 5}}, "bad parameters for `track.designate_target_playlist`: no such playlist"},
      {"track.convert_aux_to_folder", {{"track", "Gtr"}}, "bad parameters for `track.convert_aux_to_folder`: select one or more aux input tracks"},
      {"track.extract_midi", {{"track", "Gtr"}}, "bad parameters for `track.extract_midi`: select a MIDI or instrument track"},
      {"track.split_into_mono", {{"track", "Wide"}}, "bad parameters for `track.split_into_mono`: audio unavailable for clip `Take`"},
      {"track.object", {{"tracks", {"x"}}}, "bad parameters for `track.object`: unknown track \"x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    auto session = tssn::new_session();
    add_test_track(session, tssn::TrackKind::Audio, "Gtr");
    add_test_track(session, tssn::TrackKind::Audio, "Bass");
    add_test_track(session, tssn::TrackKind::Folder, "Kit", {tssn::ChannelVariant::Stereo});
    const auto wide = add_test_track(session, tssn::TrackKind::Audio, "Wide", {tssn::ChannelVariant::Stereo});
    tssn::Clip take;
    take.id = 500;
    take.name = "Take";
    take.length = 10;
    take.content.source = 77;  // no audio in memory
    session.tracks[3].playlists[0].clips.push_back(take);
    ASSERT_EQ(session.tracks[3].id, wide);
    session.groups.push_back(tssn::Group{900, "Keys", U'k', {1}, true, true, true, {}, {}});
    session.groups.push_back(tssn::Group{901, "Drums", U'a', {1}, true, true, true, {}, {}});
    Engine engine = engine_new(std::move(session));
    const SharedSession before = engine.shared_session();
    // Some handlers refuse only after taking the session; the engine then puts it back.
    EXPECT_EQ(track_refusal(engine, c.command, c.params), c.refusal);
    EXPECT_EQ(engine.shared_session(), before);
    EXPECT_TRUE(engine.undo_stack.empty());
  }
}

}  // namespace
}  // namespace tessaphon::engine
