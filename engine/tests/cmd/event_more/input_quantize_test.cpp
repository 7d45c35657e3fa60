// MIDI input quantize settings through the command entry.
#include "tessaphon/engine/cmd/event_more/input_quantize.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::event_ok;

Json state(bool enabled, double grid, double strength, double swing) {
  return {{"enabled", enabled}, {"grid_ticks", grid}, {"strength", strength}, {"swing", swing}};
}

TEST(InputQuantize, StoresWhatItReadsAndReportsTheRest) {
  Engine engine = engine_new(tssn::new_session());
  EXPECT_EQ(event_ok(engine, "event.input_quantize"), state(false, 240, 100, 0));
  EXPECT_EQ(event_ok(engine, "event.input_quantize", {{"enabled", true}, {"grid", "1/8t"}, {"strength", 150}, {"swing", "50"}}),
            state(true, 320, 100, 0));
  EXPECT_EQ(event_ok(engine, "event.input_quantize", {{"enabled", "no"}, {"grid", 61441}, {"swing", 25.5}}),
            state(true, 61440, 100, 25.5));
  EXPECT_EQ(event_ok(engine, "event.input_quantize", {{"enabled", false}, {"strength", -3}}), state(false, 61440, 0, 25.5));
  EXPECT_TRUE(engine.undo_stack.empty());
  EXPECT_EQ(engine.journal.size(), 4u);
}

}  // namespace
}  // namespace tessaphon::engine
