#include "tessaphon/tssn/session_edit.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace tessaphon::tssn;

namespace {

std::vector<std::string> names(const Session& s) {
  std::vector<std::string> out;
  for (const Track& t : s.tracks) out.push_back(t.name);
  return out;
}

Session with_tracks(const std::vector<const char*>& track_names) {
  Session s = new_session();
  for (const char* n : track_names) {
    Track t;
    t.name = n;
    s.tracks.push_back(t);
  }
  return s;
}

Clip clip(std::uint64_t id, std::int64_t start, std::int64_t length) {
  Clip c;
  c.id = id;
  c.start = start;
  c.length = length;
  return c;
}

constexpr Rgb kFirstColour = {0x56, 0x84, 0xD6};

}  // namespace

TEST(SessionEdit, TrackNames) {
  struct Case {
    std::vector<const char*> existing;
    const char* desired;
    const char* result;
  };
  const Case cases[] = {
      {{}, "audio", "audio"},  // reserved names keep their letter case
      {{}, "Audio", "Audio 1"},
      {{}, "Video", "Video"},  // not reserved
      {{}, "", " 1"},
      {{"Bass", "Bass 1", "Bass 3"}, "Bass", "Bass 2"},
      {{"Bass", "Bass 01", "Bass +1", "Bass 1x"}, "Bass", "Bass 1"},  // no plain number among them
      {{"Bass 1"}, "Bass", "Bass"},
      {{"Kit", "Kit 1", "Kit 2"}, "Kit 1", "Kit 1 1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(unique_track_name(with_tracks(c.existing), c.desired), c.result) << c.desired;

  Session s = new_session();
  for (int i = 0; i < 2; ++i) (void)add_track(s, TrackKind::Audio, {}).value();
  for (int i = 0; i < 2; ++i) (void)add_track(s, TrackKind::Video, {}).value();
  (void)add_track(s, TrackKind::Midi, {}, "Keys").value();
  EXPECT_EQ(names(s), (std::vector<std::string>{"Audio 1", "Audio 2", "Video", "Video 1", "Keys"}));
  EXPECT_EQ(s.tracks[0].id, 1u);
  EXPECT_EQ(s.next_id, 6u);
}

TEST(SessionEdit, TracksGoInFrontOfMasterWithPaletteColours) {
  Session s = new_session();
  const std::uint64_t audio = add_track(s, TrackKind::Audio, {ChannelVariant::Stereo}).value();
  const std::uint64_t master = add_track(s, TrackKind::Master, {ChannelVariant::Stereo}).value();
  (void)add_track(s, TrackKind::Aux, {ChannelVariant::Stereo}).value();
  (void)add_track(s, TrackKind::Master, {ChannelVariant::Stereo}).value();
  EXPECT_EQ(names(s), (std::vector<std::string>{"Audio 1", "Aux 1", "Master 1", "Master 2"}));
  EXPECT_EQ(s.tracks[0].id, audio);
  EXPECT_EQ(s.tracks[2].id, master);

  const Track& m = s.tracks[2];
  EXPECT_EQ(m.color, (Rgb{0x8C, 0x8C, 0x8C}));
  EXPECT_EQ(m.mixer.input, OutputTarget::main());
  EXPECT_EQ(m.mixer.output, OutputTarget::main());
  EXPECT_EQ(s.tracks[0].mixer.input, OutputTarget::none());
  EXPECT_EQ(s.tracks[0].color, kFirstColour);
  // Masters do not count: the Aux is the second non-master track.
  EXPECT_EQ(s.tracks[1].color, (Rgb{0x5E, 0xAA, 0xD6}));

  Session many = new_session();
  for (int i = 0; i < 16; ++i) (void)add_track(many, TrackKind::Audio, {}).value();
  (void)add_track(many, TrackKind::Master, {}).value();
  EXPECT_EQ(next_track_color(many), kFirstColour);  // the 17th wraps to the first colour
  EXPECT_EQ(many.tracks[15].color, (Rgb{0xBE, 0x78, 0x96}));
}

TEST(SessionEdit, BusesAndMemoryLocations) {
  Session s = new_session();
  const std::uint64_t bus = ensure_bus(s, "Bus A", {ChannelVariant::Stereo}).value();
  EXPECT_EQ(ensure_bus(s, "bus a", {ChannelVariant::Mono}).value(), bus);
  EXPECT_EQ(s.busses.size(), 1u);
  EXPECT_EQ(s.busses[0].format.variant, ChannelVariant::Stereo);
  EXPECT_EQ(find_bus_by_name(s, "BUS A"), &s.busses[0]);
  EXPECT_EQ(find_bus_by_name(s, "Bus B"), nullptr);

  const std::uint64_t first = add_memory_location(s, "a", LocationKind::Marker, 500, 100).value();
  EXPECT_EQ(s.markers[0].end, 500);  // an end before the start becomes the start
  EXPECT_EQ(s.markers[0].number, 1u);
  EXPECT_EQ(s.markers[0].ruler, 1);
  s.markers[0].number = 5;
  const std::uint64_t second =
      add_memory_location(s, "b", LocationKind::Selection, 500, 900).value();
  const std::uint64_t third = add_memory_location(s, "c", LocationKind::None, 0, 0).value();
  std::vector<std::uint64_t> order;
  for (const MemoryLocation& m : s.markers) order.push_back(m.id);
  EXPECT_EQ(order,
            (std::vector<std::uint64_t>{third, first, second}));  // by start; equal starts as added
  EXPECT_EQ(s.markers[2].number, 6u);
  EXPECT_EQ(s.markers[0].number, 7u);

  s.markers[0].number = std::numeric_limits<std::uint32_t>::max();
  (void)add_memory_location(s, "d", LocationKind::Marker, 0, 0).value();
  EXPECT_EQ(s.markers[1].number, std::numeric_limits<std::uint32_t>::max());
}

TEST(SessionEdit, Finds) {
  Session s = with_tracks({"Kick", "kick", "Snare"});
  EXPECT_EQ(find_track_by_name(s, "kick"), &s.tracks[1]);
  EXPECT_EQ(find_track_by_name(s, "KICK"), &s.tracks[0]);
  EXPECT_EQ(find_track_by_name(s, "Hat"), nullptr);

  EXPECT_EQ(session_content_end(new_session()), 0);
  s.tracks[0].playlists = {Playlist{"a", {clip(1, 100, 50), clip(2, 10, 20)}},
                           Playlist{"b", {clip(3, 0, 5000)}}};
  s.tracks[1].playlists = {Playlist{"c", {}}};
  EXPECT_EQ(session_content_end(s), 150);  // inactive playlists do not count
  EXPECT_EQ(find_active_clip(s, 2), &s.tracks[0].playlists[0].clips[1]);
  EXPECT_EQ(find_active_clip(s, 3), nullptr);
  s.tracks[2].playlists = {Playlist{"d", {clip(4, std::numeric_limits<std::int64_t>::max(), 10)}}};
  EXPECT_EQ(session_content_end(s), std::numeric_limits<std::int64_t>::max());  // saturates

  Session before = with_tracks({"x"});
  before.tracks[0].playlists = {Playlist{"p", {clip(1, -500, 100)}}};
  EXPECT_EQ(session_content_end(before), -400);
}

TEST(SessionEdit, PruneAutoNamesKeepsRulesOfAnyPlaylist) {
  Session s = with_tracks({"x"});
  Clip a = clip(1, 0, 1);
  a.auto_name = 10;
  Clip b = clip(2, 0, 1);
  b.auto_name = 30;
  s.tracks[0].playlists = {Playlist{"p", {a}}, Playlist{"q", {b}}};
  s.auto_names = {{10, AutoName{"a", 0, 0, "", 1}},
                  {20, AutoName{"b", 0, 0, "", 2}},
                  {30, AutoName{"c", 0, 0, "", 3}}};
  prune_auto_names(s);
  EXPECT_EQ(s.auto_names.size(), 2u);
  EXPECT_FALSE(s.auto_names.contains(20));
}
