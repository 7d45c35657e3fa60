#include "tessaphon/engine/cmd/clip_list/clip_list_commands.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

// Track 1: clips 3 and 7 of source 5 on its active playlist, clip 9 (source 6) on an inactive one;
// track 2: MIDI clip 11. Sources 5 ("Drums") and 6 ("Bass").
Engine clip_list_engine() {
  auto session = tssn::new_session();
  session.sources = {testing::source_record(5, "Drums"), testing::source_record(6, "Bass")};
  session.source_audio[5] = std::make_shared<tssn::SourceAudio>();
  auto t = testing::track(1, {testing::audio_clip(3, 0, 100, 5), testing::audio_clip(7, 200, 100, 5)});
  t.playlists.push_back(tssn::Playlist{"Old", {testing::audio_clip(9, 0, 50, 6)}});
  session.tracks = {t, testing::track(2, {testing::midi_clip(11, 0, 100)})};
  session.edit.selected_clips = {3, 11};
  session.edit.selected_sources = {6};
  session.next_id = 40;
  return engine_new(session);
}

std::vector<std::uint64_t> clip_list_ids_on(const tssn::Session& session) {
  std::vector<std::uint64_t> ids;
  for (const auto& track : session.tracks) {
    for (const auto& playlist : track.playlists) {
      for (const auto& clip : playlist.clips) ids.push_back(clip.id);
    }
  }
  return ids;
}

TEST(ClipListAutoRename, GivesTheTargetsOneNewRuleOrClearsTheirs) {
  Engine engine = clip_list_engine();
  EXPECT_EQ(testing::track_ok(engine, "clip.auto_rename", {{"clips", {7, 7, 9}}, {"name", "Take"}, {"zeros", 2}}),
            (Json{{"clips", 2}, {"named", true}}));
  const auto& session = engine.session();
  EXPECT_EQ(session.next_id, 41u);
  ASSERT_TRUE(session.auto_names.contains(40));
  const auto& rule = session.auto_names.at(40);
  EXPECT_EQ(rule.name + "|" + std::to_string(rule.zeros) + "|" + std::to_string(rule.number), "Take|2|1");
  EXPECT_NE(rule.id, 0u);
  EXPECT_EQ(session.tracks[0].playlists[0].clips[1].auto_name, std::optional<std::uint64_t>(40));
  EXPECT_EQ(session.tracks[0].playlists[1].clips[0].auto_name, std::optional<std::uint64_t>(40));
  EXPECT_EQ(session.tracks[0].playlists[0].clips[0].auto_name, std::nullopt);
  // A second rule on the same clip leaves the first in place.
  testing::track_ok(engine, "clip.auto_rename", {{"clips", {7}}, {"name", "Vox"}});
  EXPECT_EQ(engine.session().auto_names.size(), 2u);
  EXPECT_EQ(engine.session().tracks[0].playlists[0].clips[1].auto_name, std::optional<std::uint64_t>(41));
  // Without a name the selected clips lose their rule; counter and rules stay.
  EXPECT_EQ(testing::track_ok(engine, "clip.auto_rename", {{"clips", {7, 9}}}), (Json{{"clips", 2}, {"named", false}}));
  EXPECT_EQ(engine.session().tracks[0].playlists[0].clips[1].auto_name, std::nullopt);
  EXPECT_EQ(engine.session().next_id, 42u);
  EXPECT_EQ(engine.session().auto_names.size(), 2u);
}

TEST(ClipListClear, RemovesClipsAndFilesWithTheirUsers) {
  Engine engine = clip_list_engine();
  EXPECT_EQ(testing::track_ok(engine, "clip.clear", {{"sources", {5}}, {"with_clips", true}}),
            (Json{{"clips", 2}, {"sources", 1}}));
  EXPECT_EQ(clip_list_ids_on(engine.session()), (std::vector<std::uint64_t>{9, 11}));
  EXPECT_EQ(engine.session().sources.size(), 1u);
  EXPECT_FALSE(engine.session().source_audio.contains(5));
  // Clips naming exactly the users need no `with_clips`; a MIDI clip goes like any other, and the
  // selection loses only what went.
  Engine again = clip_list_engine();
  EXPECT_EQ(testing::track_ok(again, "clip.clear", {{"clips", {3, 7, 11}}, {"sources", {5}}}),
            (Json{{"clips", 3}, {"sources", 1}}));
  EXPECT_EQ(clip_list_ids_on(again.session()), (std::vector<std::uint64_t>{9}));
  EXPECT_EQ(again.session().edit.selected_clips, std::vector<std::uint64_t>{});
  EXPECT_EQ(again.session().edit.selected_sources, std::vector<std::uint64_t>{6});
  // Without arguments the Clip List selection is cleared: clips 3 and 11, file 6 with clip 9 in use.
  Engine selected = clip_list_engine();
  EXPECT_EQ(testing::track_refusal(selected, "clip.clear"),
            "bad parameters for `clip.clear`: `Bass` is used by 1 clip on the timeline; pass `with_clips: true` to "
            "remove them too");
}

TEST(ClipListCommands, RefuseInOrderAndChangeNothing) {
  struct Case {
    const char* command;
    Json params;
    std::string text;
  };
  const std::string rename = "bad parameters for `clip.auto_rename`: ";
  const std::string clear = "bad parameters for `clip.clear`: ";
  const Case cases[] = {
      {"clip.auto_rename", {{"clips", Json::array()}}, rename + "select a clip in the Clip List, or pass `clips`"},
      {"clip.auto_rename", {{"clips", {3.0}}}, rename + "`clips` must be an array of ids"},
      {"clip.auto_rename", {{"clips", {-1}}}, rename + "`clips` must be an array of ids"},
      {"clip.auto_rename", {{"clips", nullptr}}, rename + "`clips` must be an array of ids"},
      {"clip.auto_rename", {{"clips", {99, 98}}, {"name", 5}}, rename + "no clip with id 98"},
      {"clip.auto_rename", {{"clips", {3}}, {"name", 5}}, rename + "`name` must be text"},
      {"clip.clear", {{"sources", "5"}}, clear + "`sources` must be an array of ids"},
      {"clip.clear", {{"clips", {3, 50}}, {"sources", {99}}}, clear + "no clip with id 50"},
      {"clip.clear", {{"sources", {99}}}, clear + "no audio file with id 99"},
      {"clip.clear", {{"clips", Json::array()}}, clear + "nothing to clear: pass `clips` or `sources`, or select them in the Clip List"},
      {"clip.clear", {{"sources", {5}}}, clear + "`Drums` is used by 2 clips on the timeline; pass `with_clips: true` to remove them too"},
      {"clip.clear", {{"sources", {5}}, {"clips", {3}}, {"with_clips", 1}},
       clear + "`Drums` is used by 1 clip on the timeline; pass `with_clips: true` to remove them too"},
      {"clip.clear", {{"sources", {5}}, {"with_clips", "true"}},
       clear + "`Drums` is used by 2 clips on the timeline; pass `with_clips: true` to remove them too"},
  };
  testing::expect_refusals_change_nothing(cases, clip_list_engine);
}

}  // namespace
}  // namespace tessaphon::engine
