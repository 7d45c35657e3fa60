#include "tessaphon/engine/cmd/file/session_info_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "tessaphon/engine/inspect/inspect.hpp"

namespace tessaphon::engine {
namespace {

TEST(SessionInfoCommands, GetInfoIsTheSummaryAndQuitChangesNothing) {
  Engine engine = engine_new(tssn::new_session());
  const auto revision = engine.revision();
  EXPECT_EQ(testing::track_ok(engine, "file.get_info"), inspect_session(engine, InspectDetail::Summary));
  EXPECT_EQ(testing::track_ok(engine, "app.quit"), Json({{"quit", true}}));
  EXPECT_EQ(engine.revision(), revision);
  EXPECT_EQ(engine.journal.size(), 1u);  // quitting is journaled, getting info is not
  engine.transport.recording = true;
  EXPECT_EQ(testing::track_refusal(engine, "app.quit"), "`app.quit` is not available: stop recording first");
}

}  // namespace
}  // namespace tessaphon::engine
