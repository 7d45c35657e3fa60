// A track's MIDI real-time properties written into its notes, and reset.
#include "tessaphon/engine/cmd/track/midi_rtp_writing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::track_ok;
using testing::track_with_id;

constexpr std::uint64_t kKeys = 1;
constexpr std::uint64_t kGtr = 2;

midi::Note note(std::uint8_t pitch, std::uint8_t velocity, std::int64_t start, std::int64_t length) {
  return midi::Note{pitch, velocity, 64, 0, start, length};
}

// "Keys" (MIDI) with one clip of `notes` plus a controller at 100 and a SysEx at 50; "Gtr" (audio).
Engine rtp_engine(std::vector<midi::Note> notes, std::map<std::string, double> values = {}) {
  auto session = tssn::new_session();
  add_test_track(session, tssn::TrackKind::Midi, "Keys");
  add_test_track(session, tssn::TrackKind::Audio, "Gtr");
  auto clip = testing::midi_clip(50, 0, 100000);
  clip.content.sequence.notes = std::move(notes);
  clip.content.sequence.ctrls.push_back(midi::CtrlEvent{100, 0, {}, 64});
  clip.content.sequence.sysex.push_back(midi::SysExEvent{50, 0xF0, {1, 2}});
  auto& keys = session.tracks[0];
  keys.playlists[keys.active_playlist].clips.mut().push_back(clip);
  for (auto& [key, value] : values) session.edit.values.emplace(key, value);
  return engine_new(std::move(session));
}

const midi::Sequence& keys_sequence(const Engine& engine) {
  const auto& keys = track_with_id(engine.session(), kKeys);
  return keys.playlists[keys.active_playlist].clips[0].content.sequence;
}

TEST(TrackWriteMidiRtp, WritesEachPropertyIntoTheNotes) {
  struct Case {
    const char* name;
    std::map<std::string, double> values;
    midi::Note before;
    midi::Note after;
    std::int64_t ctrl_tick;
  };
  const Case cases[] = {
      {"nothing stored", {}, note(60, 90, 200, 0), note(60, 90, 200, 1), 100},
      {"velocity floor", {{"rtp.1.velocity", -200}}, note(60, 90, 200, 480), note(60, 1, 200, 480), 100},
      {"velocity ceiling", {{"rtp.1.velocity", 20}}, note(60, 120, 200, 480), note(60, 127, 200, 480), 100},
      {"transpose truncated", {{"rtp.1.transpose", 12.9}}, note(60, 90, 200, 480), note(72, 90, 200, 480), 100},
      {"transpose held", {{"rtp.1.transpose", 12}}, note(120, 90, 200, 480), note(127, 90, 200, 480), 100},
      {"transpose down", {{"rtp.1.transpose", -12.9}}, note(5, 90, 200, 480), note(0, 90, 200, 480), 100},
      {"duration floor", {{"rtp.1.duration", 0}}, note(60, 90, 200, 960), note(60, 90, 200, 10), 100},
      {"duration ceiling", {{"rtp.1.duration", 5000}}, note(60, 90, 200, 10), note(60, 90, 200, 100), 100},
      {"duration half away", {{"rtp.1.duration", 50}}, note(60, 90, 200, 5), note(60, 90, 200, 3), 100},
      {"delay back", {{"rtp.1.delay", -480}}, note(60, 90, 100, 480), note(60, 90, 0, 480), 0},
      {"delay on", {{"rtp.1.delay", 30.7}}, note(60, 90, 100, 480), note(60, 90, 130, 480), 130},
      {"not finite", {{"rtp.1.velocity", std::nan("")}}, note(60, 90, 100, 480), note(60, 90, 100, 480), 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine = rtp_engine({c.before}, c.values);
    EXPECT_EQ(track_ok(engine, "track.write_midi_rtp", {{"track", "Keys"}}), Json({{"notes", 1}}));
    const auto& sequence = keys_sequence(engine);
    EXPECT_EQ(sequence.notes, std::vector{c.after});
    EXPECT_EQ(sequence.ctrls.at(0).tick, c.ctrl_tick);
    EXPECT_EQ(sequence.sysex.at(0).tick, 50);  // SysEx keeps its time
  }
}

TEST(TrackWriteMidiRtp, ResortsTheEventsAndRemovesOnlyThatTracksEntries) {
  // Both notes land on 0, where the lower pitch comes first.
  Engine engine = rtp_engine({note(64, 90, 100, 10), note(60, 90, 300, 10)},
                             {{"rtp.1.delay", -480},
                              {"rtp.1.other", 3},
                              {"rtp.12.delay", 5},
                              {"rtp.2.velocity", 9},
                              {"zoom.1", 1}});
  EXPECT_EQ(track_ok(engine, "track.write_midi_rtp", {{"tracks", {"Gtr", "Keys"}}}), Json({{"notes", 2}}));
  EXPECT_EQ(keys_sequence(engine).notes, (std::vector{note(60, 90, 0, 10), note(64, 90, 0, 10)}));
  std::vector<std::string> left;
  for (const auto& [key, value] : engine.session().edit.values) left.push_back(key);
  EXPECT_EQ(left, (std::vector<std::string>{"rtp.12.delay", "zoom.1"}));
  EXPECT_EQ(engine.undo_stack.size(), 1u);
}

TEST(TrackWriteMidiRtp, RefusesOnlyWithoutTargetsAndThenChangesNothing) {
  struct Case {
    const char* command;
    Json params;
    std::string text;
  };
  const Case cases[] = {
      {"track.write_midi_rtp", Json::object(), "`track.write_midi_rtp` is not available: nothing is selected"},
      {"track.write_midi_rtp", {{"tracks", Json::array()}},
       "bad parameters for `track.write_midi_rtp`: no tracks: pass `track`/`tracks` or select tracks"},
      {"track.write_midi_rtp", {{"track", 77}}, "bad parameters for `track.write_midi_rtp`: no track with id 77"},
  };
  testing::expect_refusals_change_nothing(cases, [] { return rtp_engine({note(60, 90, 0, 10)}); });
}

}  // namespace
}  // namespace tessaphon::engine
