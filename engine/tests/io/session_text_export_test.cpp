#include "tessaphon/engine/io/session_text_export.hpp"

#include <gtest/gtest.h>

#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

tssn::MemoryLocation location(std::uint32_t number, std::string name, std::int64_t start) {
  tssn::MemoryLocation marker;
  marker.id = 100 + number;
  marker.number = number;
  marker.name = std::move(name);
  marker.start = start;
  return marker;
}

using testing::audio_clip;

TEST(SessionTextExport, SmallSessionByteForByte) {
  tssn::Session session = tssn::new_session();
  session.name = "Demo";
  session.frame_rate = time::FrameRate::Fps29_97Drop;
  tssn::Source kick;
  kick.id = 3;
  kick.name = "Kick";
  kick.path = "Audio Files/Kick.wav";
  session.sources = {kick};

  auto clip = audio_clip(10, 1'440'000, 24'000, 3);
  clip.name = "Kick";
  auto muted = audio_clip(11, 0, 48'000, 3);
  muted.name = "Tab\there";
  muted.muted = true;
  auto drums = testing::track(1, {clip, muted});
  drums.name = "Drums";
  drums.comments = "close mics";
  drums.mixer.mute = true;

  auto keys = testing::track(2, {audio_clip(12, 0, 10)}, tssn::TrackKind::Midi);
  keys.name = "Keys";
  keys.inactive = true;
  keys.mixer.mute = true;
  keys.mixer.solo = true;

  auto empty = testing::track(4);
  empty.name = "Empty";
  empty.active_playlist = 5;  // names no playlist: lists no clips, counts none

  session.tracks = {drums, keys, empty};
  session.markers = {location(1, "Verse", 96'000), location(2, "Before", -(62 * 48'000 + 24'000))};
  session.markers[1].kind = tssn::LocationKind::Selection;

  const std::string expected =
      "SESSION NAME:\tDemo\n"
      "SAMPLE RATE:\t48000\n"
      "BIT DEPTH:\tInt24\n"
      "TIMECODE FORMAT:\t29.97 Drop\n"
      "# OF AUDIO TRACKS:\t2\n"
      "# OF AUDIO CLIPS:\t2\n"
      "# OF AUDIO FILES:\t1\n"
      "\n"
      "F I L E S  I N  S E S S I O N\n"
      "Filename\tLocation\n"
      "Kick\tAudio Files/Kick.wav\n"
      "\n"
      "T R A C K  L I S T I N G\n"
      "TRACK NAME:\tDrums\n"
      "COMMENTS:\tclose mics\n"
      "STATE:\tMuted \n"
      "CHANNEL\tEVENT\tCLIP NAME\tSTART TIME\tEND TIME\tDURATION\tSTATE\n"
      "1\t1\tKick\t0:30.000\t0:30.500\t0:00.500\tUnmuted\n"
      "1\t2\tTab\there\t0:00.000\t0:01.000\t0:01.000\tMuted\n"
      "\n"
      "TRACK NAME:\tKeys\n"
      "COMMENTS:\t\n"
      "STATE:\tInactive Muted Solo\n"
      "CHANNEL\tEVENT\tCLIP NAME\tSTART TIME\tEND TIME\tDURATION\tSTATE\n"
      "1\t1\tClip 12\t0:00.000\t0:00.000\t0:00.000\tUnmuted\n"
      "\n"
      "TRACK NAME:\tEmpty\n"
      "COMMENTS:\t\n"
      "STATE:\t\n"
      "CHANNEL\tEVENT\tCLIP NAME\tSTART TIME\tEND TIME\tDURATION\tSTATE\n"
      "\n"
      "M A R K E R S  L I S T I N G\n"
      "#\tLOCATION\tNAME\n"
      "1\t0:02.000\tVerse\n"
      "2\t-1:02.500\tBefore\n";
  EXPECT_EQ(export_session_text(session), expected);
}

TEST(SessionTextExport, EmptySessionGoesStraightToTheMarkers) {
  tssn::Session session = tssn::new_session();
  session.name = "Blank";
  const std::string text = export_session_text(session);
  EXPECT_NE(text.find("T R A C K  L I S T I N G\nM A R K E R S  L I S T I N G\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("#\tLOCATION\tNAME\n"));
}

}  // namespace
}  // namespace tessaphon::engine
