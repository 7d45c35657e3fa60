// The session's on/off options, peripheral settings and the shortcut listing.
#include "tessaphon/engine/cmd/setup_more/setup_more_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::Contains;
using testing::event_ok;

TEST(OptionToggles, SetOrToggleTheirOwnKeysAndAddNoUndoStep) {
  struct Case {
    const char* command;
    const char* key;
  };
  const Case cases[] = {
      {"options.midi_thru", "options.midi_thru"},
      {"options.keyboard_lock", "options.edit_tool_mode_keyboard_lock"},
      {"options.marker_target_follows_selection", "options.marker_target_follows_first_selected_track"},
      {"options.low_latency_monitoring", "options.low_latency_monitoring"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Engine engine = engine_new(tssn::new_session());
    EXPECT_EQ(event_ok(engine, c.command), Json({{"flag", c.key}, {"value", true}}));
    EXPECT_EQ(event_ok(engine, c.command, {{"value", "yes"}}), Json({{"flag", c.key}, {"value", false}}));
    EXPECT_EQ(event_ok(engine, c.command, {{"value", true}}), Json({{"flag", c.key}, {"value", true}}));
    EXPECT_EQ(event_ok(engine, c.command, {{"value", true}}), Json({{"flag", c.key}, {"value", true}}));
    EXPECT_TRUE(engine.session().edit.flags.contains(c.key));
    EXPECT_TRUE(engine.undo_stack.empty());
    EXPECT_EQ(engine.journal.size(), 4u);
  }
}

TEST(Peripherals, CleanNamesAndKeepEachKindOfValue) {
  Engine engine = engine_new(tssn::new_session());
  const auto answer = event_ok(engine, "setup.peripherals",
                               {{"settings", {{"Fader Port!", true}, {"sync", "MTC"}, {"rate", 25}, {"x", nullptr},
                                              {"!!", true}, {"long", std::string(300, 'a')}}}});
  EXPECT_EQ(answer["values"], Json({{"rate", 25.0}}));
  EXPECT_EQ(answer["flags"], Json({"peripherals.FaderPort", "peripherals.long=" + std::string(200, 'a'),
                                   "peripherals.sync=MTC"}));
  const auto cleared = event_ok(engine, "setup.peripherals", {{"settings", {{"sync", "  "}, {"FaderPort", false}}}});
  EXPECT_EQ(cleared["flags"], Json({"peripherals.long=" + std::string(200, 'a')}));
  EXPECT_EQ(event_ok(engine, "setup.peripherals", {{"settings", 3}}), cleared);
  EXPECT_EQ(clean_peripheral_name("a b-c.d_e\xc3\xa9"), "ab-c.d_e");
  EXPECT_EQ(clean_peripheral_name(std::string(100, 'z')).size(), 64u);
}

TEST(KeyboardShortcuts, ListRowsWithAShortcutMatchingTheFilterInAnyCase) {
  Engine engine = engine_new(tssn::new_session());
  const auto revision = engine.revision();
  const auto listed = event_ok(engine, "setup.keyboard_shortcuts", {{"filter", "IMPORT"}})["shortcuts"];
  EXPECT_THAT(listed, Contains(Json({{"id", "file.import_session_data"},
                                     {"label", "Session Data..."},
                                     {"menu", "File > Import"},
                                     {"shortcut", "Alt+Shift+I"}})));
  for (const auto& row : listed) EXPECT_FALSE(row["shortcut"].get<std::string>().empty());
  const auto all = event_ok(engine, "setup.keyboard_shortcuts", {{"filter", 5}})["shortcuts"];
  EXPECT_GT(all.size(), listed.size());
  EXPECT_EQ(engine.revision(), revision);
  EXPECT_TRUE(engine.journal.empty());
}

}  // namespace
}  // namespace tessaphon::engine
