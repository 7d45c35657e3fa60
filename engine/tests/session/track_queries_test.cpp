#include "tessaphon/engine/session/track_queries.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "session_builder.hpp"
#include "tessaphon/engine/session/track_lists.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::track;

tssn::Track in_folder(std::uint64_t id, std::optional<std::uint64_t> folder,
                      tssn::TrackKind kind = tssn::TrackKind::Folder) {
  auto t = track(id, {}, kind);
  t.folder = folder;
  return t;
}

std::vector<std::uint64_t> ids_of(const tssn::TrackList& tracks) {
  std::vector<std::uint64_t> ids;
  for (const auto& t : tracks) ids.push_back(t.id);
  return ids;
}

std::vector<std::uint64_t> ids_of(const std::vector<const tssn::Track*>& tracks) {
  std::vector<std::uint64_t> ids;
  for (const auto* t : tracks) ids.push_back(t->id);
  return ids;
}

TEST(TrackQueries, FolderNesting) {
  // 5 in 4, 4 in 3, 3 in 2; 7 in a folder that does not exist.
  const tssn::TrackList tracks = {in_folder(2, {}), in_folder(3, 2), in_folder(4, 3),
                                  in_folder(5, 4, tssn::TrackKind::Audio), in_folder(7, 99)};
  EXPECT_THAT(folder_ancestors(tracks, tracks[3]), ElementsAre(4, 3, 2));
  EXPECT_THAT(folder_ancestors(tracks, tracks[4]), ElementsAre(99));
  const std::uint64_t a[] = {5, 2}, b[] = {5, 9}, c[] = {3, 3, 4};
  EXPECT_THAT(top_level_tracks(a, tracks), ElementsAre(2));
  EXPECT_THAT(top_level_tracks(b, tracks), ElementsAre(5, 9));
  EXPECT_THAT(top_level_tracks(c, tracks), ElementsAre(3, 3));

  const std::uint64_t moved[] = {3, 7, 4};
  EXPECT_THAT(ids_of(tracks_with_contents(moved, 4, tracks)), ElementsAre(3, 5, 7));
  EXPECT_THAT(ids_of(folder_with_contents(3, tracks)), ElementsAre(3, 4, 5));
  EXPECT_THAT(ids_of(folder_with_contents(99, tracks)), ElementsAre(7));
}

TEST(TrackQueries, LongAndLoopingFolderChains) {
  // Track 1 at the bottom of 70 nested folders 2..71 (2 the innermost).
  tssn::TrackList tracks;
  tracks.push_back(in_folder(1, 2, tssn::TrackKind::Audio));
  for (std::uint64_t id = 2; id <= 71; ++id)
    tracks.push_back(in_folder(id, id < 71 ? std::optional(id + 1) : std::nullopt));
  EXPECT_EQ(folder_ancestors(tracks, tracks[0]).size(), 64u);
  EXPECT_EQ(folder_ancestors(tracks, tracks[0]).back(), 65u);
  EXPECT_THAT(ids_of(folder_with_contents(65, tracks)), ::testing::Contains(1));
  EXPECT_THAT(ids_of(folder_with_contents(66, tracks)), ::testing::Not(::testing::Contains(1)));

  const tssn::TrackList loop = {in_folder(1, 2), in_folder(2, 1),
                                in_folder(3, 1, tssn::TrackKind::Audio)};
  EXPECT_EQ(folder_ancestors(loop, loop[2]).size(), 64u);
  const std::uint64_t both[] = {1, 2};
  EXPECT_THAT(top_level_tracks(both, loop), IsEmpty());
  tssn::Session session = tssn::new_session();
  session.tracks = loop;
  EXPECT_THAT(ids_of(visible_tracks(session, true)), IsEmpty());  // open folders all the way
}

TEST(TrackQueries, TracksByTest) {
  tssn::TrackList tracks = {
      track(1), track(2, {}, tssn::TrackKind::Midi), track(3, {}, tssn::TrackKind::Vca),
      track(4, {}, tssn::TrackKind::Instrument), track(5, {}, tssn::TrackKind::Master)};
  tracks[0].mixer.vca = 3;
  tracks[3].mixer.vca = 3;
  tracks[1].hidden = true;
  EXPECT_THAT(midi_track_ids(tracks), ElementsAre(2, 4));
  EXPECT_THAT(record_armed_track_ids(tracks), IsEmpty());
  tracks[2].mixer.record_arm = true;
  tracks[4].mixer.record_arm = true;
  EXPECT_THAT(record_armed_track_ids(tracks), ElementsAre(3, 5));
  EXPECT_THAT(vca_master_ids(tracks), ElementsAre(3));
  EXPECT_THAT(vca_member_ids(tracks, 3), ElementsAre(1, 4));
  EXPECT_THAT(vca_member_ids(tracks, 1), IsEmpty());
  EXPECT_THAT(unhidden_track_ids(tracks), ElementsAre(1, 3, 4, 5));
  EXPECT_THAT(track_ids_in(tracks, {5, 1, 8}), ElementsAre(1, 5));
  EXPECT_THAT(ids_of(tracks_except_master(tracks)), ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(tracks_except_master(tssn::TrackList{track(5, {}, tssn::TrackKind::Master)}),
              IsEmpty());
}

TEST(TrackQueries, MovableClipsSkipLockedOnes) {
  tssn::TrackList tracks = {track(1, {audio_clip(10, 0, 5), audio_clip(11, 5, 5)}),
                            track(2, {audio_clip(20, 0, 5)})};
  tracks[0].playlists[0].clips[0].edit_locked = true;
  tracks[1].playlists[0].clips[0].time_locked = true;
  EXPECT_THAT(tracks_with_movable_clips(tracks, {10, 20}), IsEmpty());
  EXPECT_THAT(tracks_with_movable_clips(tracks, {10, 11, 20}), ElementsAre(1));
  EXPECT_THAT(tracks_with_movable_clips(tracks, {}), IsEmpty());
}

TEST(TrackLists, VisibilityThroughFolders) {
  tssn::Session session = tssn::new_session();
  auto outer = in_folder(1, {});
  auto inner = in_folder(2, 1);
  inner.folder_open = false;
  auto hidden_folder = in_folder(3, {});
  hidden_folder.hidden = true;
  session.tracks = {outer,
                    inner,
                    in_folder(4, 2, tssn::TrackKind::Audio),
                    in_folder(5, 99, tssn::TrackKind::Audio),
                    hidden_folder,
                    in_folder(6, 3, tssn::TrackKind::Audio)};
  EXPECT_THAT(ids_of(visible_tracks(session, true)), ElementsAre(1, 2, 5, 6));
  EXPECT_EQ(visible_tracks(session, false).size(), 6u);

  // 63 open folders above a track leave it visible; 64 do not.
  for (const std::uint64_t depth : {63u, 64u}) {
    session.tracks.clear();
    session.tracks.push_back(in_folder(1000, 1, tssn::TrackKind::Audio));
    for (std::uint64_t id = 1; id <= depth; ++id)
      session.tracks.push_back(in_folder(id, id < depth ? std::optional(id + 1) : std::nullopt));
    EXPECT_EQ(visible_tracks(session, true).front()->id == 1000, depth == 63) << depth;
  }
}

TEST(TrackLists, MidiSelectedStemsHeightsAndIndices) {
  tssn::Session session = tssn::new_session();
  session.tracks = {track(1), track(2, {}, tssn::TrackKind::Midi),
                    track(3, {}, tssn::TrackKind::Aux), track(4, {}, tssn::TrackKind::Instrument),
                    track(7)};
  session.tracks[0].mixer.mute = true;
  session.tracks[1].inactive = true;
  session.tracks[3].mixer.solo = true;
  session.tracks[4].hidden = true;
  session.tracks[4].height = {tssn::TrackHeight::Kind::Custom, 140};
  session.edit.selected_tracks = {7, 2, 7};

  EXPECT_THAT(ids_of(midi_tracks(session, std::nullopt)), ElementsAre(2, 4));
  const std::uint64_t four[] = {4};
  EXPECT_THAT(ids_of(midi_tracks(session, std::span<const std::uint64_t>(four))), ElementsAre(4));
  EXPECT_THAT(ids_of(midi_tracks(session, std::span<const std::uint64_t>())), IsEmpty());
  EXPECT_THAT(ids_of(selected_tracks_in_order(session)), ElementsAre(2, 7));
  const auto stems = stem_tracks(session);
  ASSERT_EQ(stems.size(), 2u);
  EXPECT_EQ(stems[0], (std::pair<std::uint64_t, std::string>{4, "Track 4"}));
  EXPECT_EQ(stems[1].first, 7u);
  const std::uint64_t asked[] = {7, 1, 99};
  const auto heights = track_heights(session, asked);
  ASSERT_EQ(heights.size(), 1u);
  EXPECT_EQ(heights[0].first, 1u);
  const std::uint64_t indexed[] = {7, 3, 7, 42};
  EXPECT_THAT(track_indices(session, indexed), ElementsAre(4, 2, 4));

  // MIDI input goes to armed, active MIDI and instrument tracks only.
  for (auto& t : session.tracks) t.mixer.record_arm = true;
  session.tracks[3].mixer.input = tssn::OutputTarget::to_hardware("MIDI:10:*");
  session.tracks.push_back(track(8, {}, tssn::TrackKind::Instrument));
  session.tracks.back().inactive = true;
  session.tracks.back().mixer.record_arm = true;
  const auto inputs = record_armed_midi_inputs(session);
  ASSERT_EQ(inputs.size(), 1u);  // track 2 is inactive, track 1 and 7 are audio tracks
  EXPECT_EQ(inputs[0].first, 4u);
  EXPECT_EQ(inputs[0].second, tssn::OutputTarget::to_hardware("MIDI:10:*"));
}

TEST(TrackLists, InsertSlotsByCategory) {
  std::vector<std::optional<tssn::Insert>> slots(10);
  const auto insert = [](const char* plugin) {
    tssn::Insert i;
    i.plugin = plugin;
    return i;
  };
  slots[0] = insert("eq_7band");
  slots[1] = insert("vst3:0123ABCD");
  slots[2] = insert("compressor");
  slots[6] = insert("room_reverb");
  const auto eq = insert_slots_matching(
      slots, [](std::size_t, std::uint8_t category) { return category == 0; });
  EXPECT_THAT(eq, ElementsAre(0));
  const auto a_to_e =
      insert_slots_matching(slots, [](std::size_t slot, std::uint8_t) { return slot < 5; });
  EXPECT_THAT(a_to_e, ElementsAre(0, 1, 2));
  const auto f_to_j =
      insert_slots_matching(slots, [](std::size_t slot, std::uint8_t) { return slot >= 5; });
  EXPECT_THAT(f_to_j, ElementsAre(6));
  struct Case {
    const char* plugin;
    int category;
  };
  const Case cases[] = {{"eq_1band", 0},         {"channel_strip", 1}, {"pitch_shifter", 2},
                        {"plate_reverb", 3},     {"mod_delay", 4},     {"freq_shifter", 5},
                        {"subharmonic", 6},      {"dither", 7},        {"sampler", 8},
                        {"signal_generator", 9}, {"clap:com.x", 255},  {"EQ_1BAND", 255},
                        {"eq_1band ", 255}};
  for (const auto& c : cases) EXPECT_EQ(builtin_category(c.plugin), c.category) << c.plugin;
}

TEST(TrackQueries, EditGroupsExpandToAllTheirMembers) {
  const auto group = [](std::vector<std::uint64_t> members, bool active) {
    tssn::Group g;
    g.members = std::move(members);
    g.edit = true;
    g.active = active;
    return g;
  };
  const std::vector<tssn::Group> groups = {group({1, 2}, true), group({2, 5}, false),
                                           group({6, 1}, true)};
  EXPECT_THAT(expand_edit_groups(groups, {1}), ElementsAre(1, 2, 6, 1));
  EXPECT_TRUE(expand_edit_groups(groups, {5}).empty());
}

}  // namespace
}  // namespace tessaphon::engine
