#pragma once
// Running track commands the way every caller does, through the engine's command entry, on
// sessions built with the session library's own track creation.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine::testing {

// The answer of a command that must succeed (a failure is reported and gives null).
inline Json track_ok(Engine& engine, std::string_view name, const Json& params = Json::object()) {
  auto result = execute_command(engine, name, params);
  EXPECT_TRUE(result) << name << " " << params.dump() << ": " << (result ? "" : to_text(result.error()));
  return result ? *result : Json();
}

// The refusal text of a command that must fail ("<ran>" when it ran).
inline std::string track_refusal(Engine& engine, std::string_view name, const Json& params = Json::object()) {
  auto result = execute_command(engine, name, params);
  return result ? std::string("<ran>") : to_text(result.error());
}

// Each case (`command`, `params`, `text`) run on a fresh engine from `make`: refused with its full
// sentence, with the session, the revision and the undo history as they were.
template <class Cases, class Make>
void expect_refusals_change_nothing(const Cases& cases, Make make) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    Engine engine = make();
    const auto revision = engine.revision();
    const auto undo_steps = engine.undo_stack.size();
    const tssn::Session before = engine.session();
    EXPECT_EQ(track_refusal(engine, c.command, c.params), c.text);
    EXPECT_EQ(engine.session(), before);
    EXPECT_EQ(engine.revision(), revision);
    EXPECT_EQ(engine.undo_stack.size(), undo_steps);
  }
}

// The id of a track added to `session` with the session library's own creation.
inline std::uint64_t add_test_track(tssn::Session& session, tssn::TrackKind kind, std::string name,
                                    tssn::ChannelFormat format = {tssn::ChannelVariant::Mono}) {
  return tssn::add_track(session, kind, format, std::move(name)).value();
}

inline const tssn::Track& track_with_id(const tssn::Session& session, std::uint64_t id) {
  for (const auto& track : session.tracks) {
    if (track.id == id) return track;
  }
  ADD_FAILURE() << "no track " << id;
  return session.tracks.front();
}

inline std::vector<std::string> track_names(const tssn::Session& session) {
  std::vector<std::string> names;
  for (const auto& track : session.tracks) names.push_back(track.name);
  return names;
}

inline std::vector<std::uint64_t> track_ids(const tssn::Session& session) {
  std::vector<std::uint64_t> ids;
  for (const auto& track : session.tracks) ids.push_back(track.id);
  return ids;
}

}  // namespace tessaphon::engine::testing
