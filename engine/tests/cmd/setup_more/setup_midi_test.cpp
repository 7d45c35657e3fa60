// Click, count-off and MIDI setup through the command entry.
#include "tessaphon/engine/cmd/setup_more/setup_midi.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::event_ok;

TEST(SetupMidi, FreshSessionsReportTheDefaults) {
  Engine engine = engine_new(tssn::new_session());
  EXPECT_EQ(event_ok(engine, "setup.click_countoff"),
            Json({{"accent_note", 84.0}, {"accent_velocity", 127.0}, {"countoff", false}, {"countoff_bars", 2},
                  {"normal_note", 72.0}, {"normal_velocity", 100.0}, {"only_during_record", false},
                  {"volume_db", -6.0}}));
  EXPECT_EQ(event_ok(engine, "setup.midi_beat_clock"), Json({{"destination", nullptr}, {"enabled", false}, {"offset", 0.0}}));
  EXPECT_EQ(event_ok(engine, "setup.transcription_settings"), Json({{"enabled", false}, {"language", "en"}}));
  EXPECT_EQ(event_ok(engine, "setup.midi_input_filter"), Json({{"filtered", Json::array()}}));
  EXPECT_EQ(event_ok(engine, "setup.midi_studio"), Json({{"devices", Json::array()}}));
  EXPECT_TRUE(engine.undo_stack.empty());
  EXPECT_EQ(engine.journal.size(), 5u);
}

TEST(SetupMidi, ClampsAndIgnoresArgumentsOneByOne) {
  struct Case {
    Json params;
    const char* key;
    Json reported;
  };
  const Case cases[] = {
      {{{"volume_db", 20}}, "volume_db", 12.0},
      {{{"accent_velocity", 0}}, "accent_velocity", 1.0},
      {{{"normal_note", 60.5}}, "normal_note", 60.5},
      {{{"countoff_bars", 0}}, "countoff_bars", 1},
      {{{"countoff_bars", 40}}, "countoff_bars", 16},
      {{{"countoff_bars", 2.5}}, "countoff_bars", 5},
      {{{"countoff_bars", -3}}, "countoff_bars", 5},
      {{{"countoff", "yes"}, {"only_during_record", true}}, "only_during_record", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    Engine engine = engine_new(tssn::new_session());
    event_ok(engine, "setup.click_countoff", {{"countoff_bars", 5}});
    EXPECT_EQ(event_ok(engine, "setup.click_countoff", c.params)[c.key], c.reported);
  }
  Engine clock = engine_new(tssn::new_session());
  EXPECT_EQ(event_ok(clock, "setup.midi_beat_clock", {{"offset", 2.5e7}, {"enabled", true}, {"destination", " Port 2 "}}),
            Json({{"destination", "Port 2"}, {"enabled", true}, {"offset", 10'000'000.0}}));
}

TEST(SetupMidi, FilterAllowsLastAndDevicesAreCleaned) {
  Engine engine = engine_new(tssn::new_session());
  EXPECT_EQ(event_ok(engine, "setup.midi_input_filter", {{"filter", {"cc", "CC", "sysex", 3}}, {"allow", {"sysex"}}}),
            Json({{"filtered", {"cc"}}}));
  EXPECT_TRUE(engine.session().edit.flags.contains("midi.filter.cc"));
  EXPECT_EQ(event_ok(engine, "setup.midi_input_devices", {{"enable", {"Key=board ", "   ", "Pads\x01", 7}}}),
            Json({{"enabled", {"Keyboard", "Pads"}}}));
  EXPECT_EQ(event_ok(engine, "setup.midi_input_devices", {{"disable", {"Pads"}}}), Json({{"enabled", {"Keyboard"}}}));
  EXPECT_EQ(clean_midi_device_name(std::string(70, 'x') + "\xc2\x85"), std::string(64, 'x'));
}

TEST(SetupMidi, StudioDevicesSplitAtEveryBarAndLanguagesClearWhenBlank) {
  Engine engine = engine_new(tssn::new_session());
  EXPECT_EQ(event_ok(engine, "setup.midi_studio", {{"devices", {"A|B", "C"}}}), Json({{"devices", {"A", "B", "C"}}}));
  EXPECT_EQ(event_ok(engine, "setup.midi_studio", {{"devices", "D"}}), Json({{"devices", {"A", "B", "C"}}}));
  EXPECT_EQ(event_ok(engine, "setup.midi_studio", {{"devices", Json::array()}}), Json({{"devices", Json::array()}}));
  EXPECT_EQ(event_ok(engine, "setup.transcription_settings", {{"language", "de"}})["language"], "de");
  EXPECT_EQ(event_ok(engine, "setup.transcription_settings", {{"language", "   "}})["language"], "en");
}

}  // namespace
}  // namespace tessaphon::engine
