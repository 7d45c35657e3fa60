// MIDI real-time properties and the MIDI Operations window through the command entry.
#include "tessaphon/engine/cmd/event_more/midi_properties.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::event_ok;

TEST(MidiRealTimeProperties, ClampStoreAndClearPerTrack) {
  auto session = tssn::new_session();
  session.tracks = {testing::track(5, {}, tssn::TrackKind::Midi), testing::track(6, {}, tssn::TrackKind::Midi)};
  Engine engine = engine_new(std::move(session));
  EXPECT_EQ(event_ok(engine, "event.midi_rtp", {{"velocity", 10}}), Json({{"rtp", Json::object()}}));
  EXPECT_EQ(event_ok(engine, "event.midi_rtp", {{"tracks", {5, 6}}, {"velocity", 200}, {"duration", 0}, {"delay", "9"}}),
            Json({{"rtp", {{"5.duration", 1.0}, {"5.velocity", 127.0}, {"6.duration", 1.0}, {"6.velocity", 127.0}}}}));
  EXPECT_EQ(event_ok(engine, "event.midi_rtp", {{"track", 5}, {"clear", true}, {"transpose", 3}}),
            Json({{"rtp", {{"6.duration", 1.0}, {"6.velocity", 127.0}}}}));
  EXPECT_TRUE(engine.undo_stack.empty());
  const auto window = event_ok(engine, "event.midi_ops_window");
  EXPECT_EQ(window["performances"], 0);
  EXPECT_EQ(window["rtp"], Json({{"6.duration", 1.0}, {"6.velocity", 127.0}}));
  EXPECT_EQ(window["input_quantize"]["grid_ticks"], 240.0);
}

}  // namespace
}  // namespace tessaphon::engine
