// Importing tracks from a session saved to disk, through the command entry.
#include "tessaphon/engine/cmd/setup_more/session_data_import.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/file/file_fixture.hpp"
#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/engine/io/session_save.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::track_ok;

constexpr const char* kImport = "file.import_session_data";

struct ImportRefusal {
  const char* command;
  Json params;
  std::string text;
};

tssn::Clip grouped_clip(std::uint64_t id, std::int64_t start, std::uint64_t source,
                        std::optional<std::uint64_t> group,
                        std::optional<std::uint64_t> loop = std::nullopt) {
  auto clip = testing::audio_clip(id, start, 100, source);
  clip.group = group;
  clip.loop_id = loop;
  return clip;
}

// The session the tracks come from, saved with the program's own save into `folder`/Other.
// Drums plays Kick and Snare (two playlists), sends to Verb and an unknown bus, leaves through
// FX, carries a movie clip, a folder and a VCA; Bass plays a file that is gone and a source
// with no usable path; Keys is a sampler holding Snare; the Master stays behind.
fs::path save_other_session(const ScratchFolder& folder) {
  tssn::Session s = tssn::new_session();
  testing::add_memory_source(s, 10, "Kick", testing::ramp_audio(2, 300));
  testing::add_memory_source(s, 11, "Snare", testing::ramp_audio(1, 200, 48000, 0.002f));
  s.sources.push_back(testing::source_record(12, "Gone", "Audio Files/Gone.wav"));
  s.sources.push_back(testing::source_record(13, "Nowhere", ""));
  s.busses = {{40, "FX", {tssn::ChannelVariant::Stereo}},
              {41, "Verb", {tssn::ChannelVariant::Mono}}};
  s.auto_names.emplace(50, tssn::AutoName{"Hit", 3, 2, "x", 1234});

  auto drums = testing::track(1, {grouped_clip(100, 0, 10, 7, 8), grouped_clip(101, 200, 10, 7),
                                  testing::audio_clip(102, 400, 100, 60)});
  drums.name = "Drums";
  drums.playlists[0].clips[0].auto_name = 50;
  drums.playlists[0].clips[2].content.kind = tssn::ClipContent::Kind::Video;
  auto second = testing::audio_clip(103, 0, 50, 11);
  second.auto_name = 50;
  drums.playlists.push_back(tssn::Playlist{"Drums.1", {second}});
  drums.folder = 5;
  drums.mixer.vca = 6;
  drums.mixer.output = tssn::OutputTarget::to_bus(40);
  drums.mixer.sends.resize(tssn::kMixerSlots);
  drums.mixer.sends[0] = tssn::SendSlot{.target = tssn::OutputTarget::to_bus(999)};
  drums.mixer.sends[2] =
      tssn::SendSlot{.target = tssn::OutputTarget::to_bus(41), .level_db = -6.0f};

  auto bass =
      testing::track(2, {grouped_clip(104, 0, 12, 7), testing::audio_clip(105, 300, 100, 13),
                         testing::audio_clip(106, 500, 100, 77)});
  bass.name = "Bass";
  auto keys = testing::track(3, {testing::midi_clip(107, 0, 960)}, tssn::TrackKind::Instrument);
  keys.name = "Keys";
  keys.instrument = tssn::Insert{.plugin = "sampler", .sample = 11};
  auto master = testing::track(4, {}, tssn::TrackKind::Master);
  master.name = "Master";
  s.tracks = {drums, bass, keys, master};
  s.next_id = 1000;

  Engine engine = engine_new(std::move(s));
  const fs::path file = folder / "Other" / "other.tssn";
  track_ok(engine, "session.save_as", {{"path", file.native()}});
  return file;
}

// The open session: a track already named Drums, a bus fx, a clip in group 7 and loop 8 (the
// values the other session's clips carry), and a selection of its own.
tssn::Session open_session() {
  tssn::Session s = tssn::new_session();
  auto drums = testing::track(1, {grouped_clip(2, 0, 3, 7, 8)});
  drums.name = "Drums";
  auto master = testing::track(4, {}, tssn::TrackKind::Master);
  master.name = "Master";
  s.tracks = {drums, master};
  s.busses = {{5, "fx", {tssn::ChannelVariant::Mono}}};
  s.edit.selected_tracks = {1};
  s.next_id = 200;
  return s;
}

const tssn::Source& source_with_id(const tssn::Session& session, std::uint64_t id) {
  for (const auto& source : session.sources) {
    if (source.id == id) return source;
  }
  ADD_FAILURE() << "no source " << id;
  return session.sources.front();
}

TEST(SessionDataImport, BringsTracksAudioAndBusesUnderTheOpenSessionsIdentifiers) {
  ScratchFolder folder;
  const fs::path other = save_other_session(folder);
  const std::string audio_folder = (folder / "Other" / "Audio Files").native();
  Engine engine = engine_new(open_session());
  const tssn::Session before = engine.session();

  const Json result = track_ok(engine, kImport, {{"path", other.native()}});
  // Sources take 200-203 in ascending old order, then each track its id and its clips'.
  EXPECT_EQ(result,
            Json({{"missing", {audio_folder + "/Gone.wav", ": not opened: the path is not valid"}},
                  {"sources", 4},
                  {"tracks", {204, 212, 215}}}));
  const tssn::Session& s = engine.session();
  EXPECT_EQ(testing::track_names(s),
            (std::vector<std::string>{"Drums", "Drums 1", "Bass", "Keys", "Master"}));
  EXPECT_EQ(s.edit.selected_tracks, (std::vector<std::uint64_t>{204, 212, 215}));

  // Found media is loaded now, at the session's rate, and waits in memory for the next save.
  const auto& kick = source_with_id(s, 200);
  EXPECT_EQ(kick.path, audio_folder + "/Kick.wav");
  EXPECT_TRUE(kick.unsaved);
  EXPECT_EQ(kick.frames, 300u);
  ASSERT_NE(tssn::find_source_audio(s.source_audio, 200), nullptr);
  EXPECT_EQ(tssn::find_source_audio(s.source_audio, 200)->channels,
            testing::ramp_audio(2, 300)->channels);
  // Missing media still comes along, without audio.
  for (const std::uint64_t id : {202u, 203u}) {
    EXPECT_FALSE(source_with_id(s, id).unsaved) << id;
    EXPECT_EQ(tssn::find_source_audio(s.source_audio, id), nullptr) << id;
  }
  EXPECT_EQ(source_with_id(s, 202).path, audio_folder + "/Gone.wav");

  const tssn::Track& drums = testing::track_with_id(s, 204);
  EXPECT_FALSE(drums.folder);
  EXPECT_FALSE(drums.mixer.vca);
  EXPECT_EQ(drums.mixer.output, tssn::OutputTarget::to_bus(5));  // FX met the open session's fx
  ASSERT_TRUE(drums.mixer.sends[0]);
  EXPECT_EQ(drums.mixer.sends[0]->target, tssn::OutputTarget::none());  // a bus the document lacks
  ASSERT_TRUE(drums.mixer.sends[2]);
  EXPECT_EQ(drums.mixer.sends[2]->target, tssn::OutputTarget::to_bus(211));
  EXPECT_EQ(drums.mixer.sends[2]->level_db, -6.0f);
  ASSERT_EQ(s.busses.size(), 2u);
  EXPECT_EQ(s.busses[0], (tssn::Bus{5, "fx", {tssn::ChannelVariant::Mono}}));  // left as it was
  EXPECT_EQ(s.busses[1], (tssn::Bus{211, "Verb", {tssn::ChannelVariant::Mono}}));

  // Clips: new ids and sources; the rule copied once under a new key; group 7 and loop 8 become
  // values of this session's own, shared by the clips that shared them; the movie clip and the
  // clip whose source the document lacks stay behind.
  const auto& first = drums.playlists[0].clips.get();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].id, 205u);
  EXPECT_EQ(first[0].content.source, 200u);
  EXPECT_EQ(first[0].auto_name, 206u);
  EXPECT_EQ(first[0].group, 207u);
  EXPECT_EQ(first[0].loop_id, 208u);
  EXPECT_EQ(first[1].id, 209u);
  EXPECT_EQ(first[1].group, 207u);
  const auto& take = drums.playlists[1].clips.get();
  ASSERT_EQ(take.size(), 1u);
  EXPECT_EQ(take[0].content.source, 201u);
  EXPECT_EQ(take[0].auto_name, 206u);
  const tssn::AutoName& rule = s.auto_names.at(206);
  EXPECT_EQ(std::tie(rule.name, rule.number, rule.zeros, rule.suffix),
            std::make_tuple("Hit", 3u, 2u, "x"));
  EXPECT_NE(rule.id, 0u);

  const auto& bass = testing::track_with_id(s, 212).playlists[0].clips.get();
  ASSERT_EQ(bass.size(), 2u);
  EXPECT_EQ(bass[0].id, 213u);
  EXPECT_EQ(bass[0].group, 207u);  // one group across both tracks, as in the document
  EXPECT_EQ(bass[1].content.source, 203u);
  const tssn::Track& keys = testing::track_with_id(s, 215);
  EXPECT_EQ(keys.instrument->sample, 201u);
  EXPECT_EQ(testing::clip_at(s, 0, 0), testing::clip_at(before, 0, 0));  // the open session's clip

  ASSERT_EQ(engine.undo_stack.size(), 1u);
  EXPECT_EQ(engine.undo_stack.back().title, "Session Data...");

  // The next save writes the imported audio into this session's own folder.
  const fs::path mine = folder / "Mine" / "mine.tssn";
  track_ok(engine, "session.save_as", {{"path", mine.native()}});
  EXPECT_EQ(source_with_id(engine.session(), 200).path.rfind("Audio Files/", 0), 0u);
  EXPECT_TRUE(fs::is_regular_file(folder / "Mine" / source_with_id(engine.session(), 200).path));
  EXPECT_FALSE(source_with_id(engine.session(), 200).unsaved);
}

TEST(SessionDataImport, LoadsMediaAtTheOpenSessionsRate) {
  ScratchFolder folder;
  const fs::path other = save_other_session(folder);
  tssn::Session half = open_session();
  half.sample_rate = 24000;
  Engine engine = engine_new(std::move(half));
  track_ok(engine, kImport, {{"path", other.native()}, {"tracks", {"Drums"}}});
  const tssn::Source& kick = source_with_id(engine.session(), 200);
  EXPECT_EQ(kick.sample_rate, 24000u);
  EXPECT_EQ(kick.frames, 150u);
  ASSERT_NE(tssn::find_source_audio(engine.session().source_audio, 200), nullptr);
  EXPECT_EQ(tssn::find_source_audio(engine.session().source_audio, 200)->frames(), 150u);
}

TEST(SessionDataImport, ChoosesNamedTracksInOrderOrEveryTrackButTheMaster) {
  ScratchFolder folder;
  const fs::path other = save_other_session(folder);
  struct Case {
    Json tracks;  // null: left out
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {nullptr, {"Drums", "Drums 1", "Bass", "Keys", "Master"}},
      {"Keys", {"Drums", "Drums 1", "Bass", "Keys", "Master"}},  // not an array: every track
      {{"keys", 3, "Drums", "drums"}, {"Drums", "Keys", "Drums 1", "Drums 2", "Master"}},
      {{"Master"}, {"Drums", "Master 1", "Master"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tracks.dump());
    Engine engine = engine_new(open_session());
    Json params = {{"path", other.native()}};
    if (!c.tracks.is_null()) params["tracks"] = c.tracks;
    track_ok(engine, kImport, params);
    EXPECT_EQ(testing::track_names(engine.session()), c.names);
  }
}

TEST(SessionDataImport, RefusalsComeBeforeTheSessionChanges) {
  ScratchFolder folder;
  const std::string other = save_other_session(folder).native();
  tssn::Session master_only = tssn::new_session();
  master_only.tracks = {testing::track(1, {}, tssn::TrackKind::Master)};
  const std::string lone = (folder / "lone.tssn").native();
  ASSERT_TRUE(save_session_file(master_only, lone));
  const std::string garbage = (folder / "garbage.tssn").native();
  testing::write_text(garbage, "{\"format_version\": 1, \"tracks\": 3}");
  const std::string absent = (folder / "absent.tssn").native();

  const std::string head = "bad parameters for `file.import_session_data`: ";
  const ImportRefusal cases[] = {
      {kImport, Json::object(), head + "`path` required"},
      {kImport, {{"path", " \t"}}, head + "`path` required"},
      {kImport, {{"path", 5}}, head + "`path` required"},
      {kImport, {{"path", absent}}, absent + ": " + errno_text(ENOENT)},
      {kImport,
       {{"path", garbage}},
       garbage +
           ": not a Tessaphon session: invalid type: integer `3`, expected a sequence at line 1 "
           "column 33"},
      {kImport,
       {{"path", other}, {"tracks", {"Drums", "Nope"}}},
       head + "`" + other + "` has no track named `Nope`"},
      {kImport, {{"path", lone}}, head + "nothing to import"},
      {kImport, {{"path", other}, {"tracks", Json::array()}}, head + "nothing to import"},
      {kImport, {{"path", other}, {"tracks", {5, nullptr}}}, head + "nothing to import"},
  };
  testing::expect_refusals_change_nothing(cases, [] { return engine_new(open_session()); });
}

}  // namespace
}  // namespace tessaphon::engine
