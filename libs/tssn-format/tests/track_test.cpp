#include "tessaphon/tssn/track.hpp"

#include <gtest/gtest.h>

#include "tessaphon/tssn/list_order.hpp"
#include "tessaphon/tssn/track_creation.hpp"
#include "tessaphon/tssn/truncate.hpp"

using namespace tessaphon::tssn;

TEST(Track, ParsesKindsAndHeightPresets) {
  struct Case {
    const char* text;
    std::optional<TrackKind> kind;
  };
  const Case kinds[] = {
      {"AUDIO", TrackKind::Audio},
      {"audio track", TrackKind::Audio},
      {"Audio Track", TrackKind::Audio},
      {"routing folder track", TrackKind::Folder},
      {"VCA", TrackKind::Vca},
      {"vca master", TrackKind::Vca},
      {"Instrument track", TrackKind::Instrument},
      {"MIDI Track ", std::nullopt},
      {"MIDI-Track", std::nullopt},
      {"", std::nullopt},
      {"Aux", TrackKind::Aux},
  };
  for (const auto& c : kinds) EXPECT_EQ(parse_track_kind(c.text), c.kind) << c.text;
  EXPECT_EQ(parse_height_preset("mEdIuM"), (TrackHeight{TrackHeight::Kind::Medium, 0}));
  EXPECT_FALSE(parse_height_preset("fit"));
  EXPECT_FALSE(parse_height_preset("Custom"));
  EXPECT_FALSE(parse_height_preset("88"));
  EXPECT_EQ(TrackHeight{TrackHeight::Kind::Extreme}.height(), 440);
  EXPECT_EQ((TrackHeight{TrackHeight::Kind::Custom, 120}.height()), 120);
}

TEST(Track, FindsOrAddsAutomationLanes) {
  Track t;
  using K = AutoParam::Kind;
  lane_get_or_insert(t, {K::SendLevel, 1, {}});
  AutomationLane& two = lane_get_or_insert(t, {K::SendLevel, 2, {}});
  EXPECT_TRUE(two.enabled);
  EXPECT_EQ(&lane_get_or_insert(t, {K::SendLevel, 2, {}}), &t.automation[1]);
  EXPECT_EQ(t.automation.size(), 2u);
  lane_get_or_insert(t, {K::Plugin, 0, "a"});
  lane_get_or_insert(t, {K::Plugin, 0, "b"});
  lane_get_or_insert(t, {K::Plugin, 1, "a"});
  lane_get_or_insert(t, {K::Volume, 7, "ignored"});
  EXPECT_EQ(t.automation.size(), 6u);
  EXPECT_EQ(find_automation_lane(t, {K::Volume, 0, {}}), &t.automation[5]);
  EXPECT_EQ(find_automation_lane(t, {K::Mute, 0, {}}), nullptr);
}

TEST(ListOrder, SortsStablyByTheirKeys) {
  Playlist p;
  auto clip = [](std::uint64_t id, std::int64_t start, const char* name) {
    Clip c;
    c.id = id;
    c.start = start;
    c.name = name;
    return c;
  };
  p.clips = {clip(7, 1000, "a"), clip(3, 1000, "b"), clip(3, 1000, "c"), clip(1, -10, "d"),
             clip(2, 0, "e")};
  sort_playlist_clips(p);
  std::string order;
  for (const Clip& c : p.clips) order += c.name;
  EXPECT_EQ(order, "debca");

  AutomationLane lane;
  lane.points = {{500, 1}, {200, 2}, {200, 3}};
  sort_lane_points(lane);
  EXPECT_EQ(lane.points, (std::vector<AutomationPoint>{{200, 2}, {200, 3}, {500, 1}}));

  lane.points = {{0, 1}, {300, 2}, {400, 3}};
  shift_lane_points(lane, 300, 100);
  EXPECT_EQ(lane.points, (std::vector<AutomationPoint>{{0, 1}, {400, 2}, {500, 3}}));
  lane.points = {{0, 1}, {350, 2}, {400, 3}};
  cut_lane_points(lane, 300, 400);
  EXPECT_EQ(lane.points, (std::vector<AutomationPoint>{{0, 1}, {300, 3}}));
  lane.points = {{100, 1}, {250, 2}};
  shift_lane_points(lane, 200, -300);
  EXPECT_EQ(lane.points, (std::vector<AutomationPoint>{{0, 2}, {100, 1}}));

  std::vector<MemoryLocation> marks(3);
  marks[0].start = 50;
  marks[0].id = 1;
  marks[1].start = 10;
  marks[1].id = 2;
  marks[2].start = 50;
  marks[2].id = 3;
  sort_memory_locations(marks);
  EXPECT_EQ(marks[0].id, 2u);
  EXPECT_EQ(marks[1].id, 1u);
  EXPECT_EQ(marks[2].id, 3u);
}

TEST(TrackCreation, NewTracksTakeTheirKindsDefaults) {
  const Track midi = new_track(4, "Synth", TrackKind::Midi, {ChannelVariant::Stereo}, {1, 2, 3});
  EXPECT_EQ(midi.format, ChannelFormat{ChannelVariant::Mono});
  EXPECT_EQ(midi.mixer, new_mixer({ChannelVariant::Mono}));
  EXPECT_EQ(midi.view, "notes");
  EXPECT_TRUE(midi.ticks_timebase);
  EXPECT_EQ(midi.playlists, (std::vector<Playlist>{{"Synth", {}}}));
  EXPECT_EQ(midi.height, (TrackHeight{TrackHeight::Kind::Medium, 0}));
  EXPECT_TRUE(midi.folder_open);
  const Track inst = new_track(5, "I", TrackKind::Instrument, {ChannelVariant::Stereo}, {});
  EXPECT_EQ(inst.format, ChannelFormat{ChannelVariant::Stereo});
  EXPECT_EQ(new_track(6, "V", TrackKind::Video, {}, {}).view, "waveform");
  const Track vca = new_track(7, "VCA 1", TrackKind::Vca, {}, {});
  EXPECT_EQ(vca.view, "volume");
  EXPECT_FALSE(vca.ticks_timebase);
}

TEST(TrackCreation, FindsNameNumbersVisibleClipsAndTheLargestId) {
  TrackList tracks;
  for (const char* name : {"Audio 1", "Audio 2", "Audio 7", "Audio 03", "Audio +3", "Audio 3b",
                           "Audio", "Audio 0", "Audio 18446744073709551616"}) {
    tracks.push_back(new_track(tracks.size() + 1, name, TrackKind::Audio, {}, {}));
  }
  EXPECT_EQ(used_name_numbers(tracks, "Audio "), (std::set<std::uint64_t>{0, 1, 2, 7}));
  EXPECT_TRUE(used_name_numbers(tracks, "Audio 7").empty());

  // 1: closed folder; 2: open folder inside 1; 3: in 2; 4: folder id that names no track;
  // 5 and 6: open folders naming each other; 7: in 5; 8: hidden; 9: active playlist past the end.
  TrackList t;
  for (std::uint64_t id = 1; id <= 9; ++id) {
    Track track = new_track(id, "t", TrackKind::Audio, {}, {});
    Clip c;
    c.id = 100 + id;
    track.playlists[0].clips.push_back(c);
    t.push_back(track);
  }
  t[0].folder_open = false;
  t[1].folder = 1;
  t[2].folder = 2;
  t[3].folder = 999;
  t[4].folder = 6;
  t[5].folder = 5;
  t[6].folder = 5;
  t[7].hidden = true;
  t[8].active_playlist = 1;
  std::vector<std::uint64_t> seen;
  for (const Clip* c : visible_clips_except(t, {101})) seen.push_back(c->id);
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{104}));

  EXPECT_FALSE(largest_id({}));
  t[2].playlists.push_back(Playlist{"alt", {}});
  Clip hidden;
  hidden.id = 5000;
  t[2].playlists[1].clips.push_back(hidden);
  const std::vector<Group> groups = {Group{6000, "g", U'a', {}, false, false, false, {}, {}}};
  EXPECT_EQ(largest_id({.tracks = &t}), 5000u);
  EXPECT_EQ(largest_id({.tracks = &t, .groups = groups}), 6000u);
}

TEST(Truncate, CutsAtCharacterBoundaries) {
  std::string s = "\xC3\xA9\xC3\xA9\xC3\xA9";
  truncate_to_chars(s, 2);
  EXPECT_EQ(s, "\xC3\xA9\xC3\xA9");
  truncate_to_chars(s, 3);
  EXPECT_EQ(s.size(), 4u);
  truncate_to_chars(s, 0);
  EXPECT_EQ(s, "");
}
