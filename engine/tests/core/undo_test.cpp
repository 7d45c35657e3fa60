#include "tessaphon/engine/core/undo.hpp"

#include <gtest/gtest.h>

#include <string>

#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

// Pushes `count` steps, each renaming the session to its number.
void push_steps(Engine& engine, int count, int first = 1) {
  for (int i = first; i < first + count; ++i) {
    auto previous = engine.shared_session();
    engine.session_mut().name = std::to_string(i);
    push_undo(engine, "Step " + std::to_string(i), previous);
  }
}

TEST(Undo, PushOfAnUnchangedSessionAddsNothing) {
  Engine engine = engine_new(tssn::new_session());
  push_undo(engine, "Nothing", engine.shared_session());
  EXPECT_TRUE(engine.undo_stack.empty());
  EXPECT_FALSE(undo(engine));
  EXPECT_EQ(engine.revision(), 1u);  // an empty stack moves nothing
}

TEST(Undo, TheDefaultLimitDropsTheOldestStep) {
  Engine engine = engine_new(tssn::new_session());
  push_steps(engine, 201);
  ASSERT_EQ(engine.undo_stack.size(), 200u);
  EXPECT_EQ(engine.undo_stack.front().title, "Step 2");
  while (undo(engine)) {
  }
  EXPECT_EQ(engine.session().name, "1");  // the first command can no longer be undone
}

TEST(Undo, LoweringTheLimitDropsTheFarthestRedoStepsFirst) {
  struct Case {
    int undo_steps, redo_steps;
    std::uint64_t levels;
    std::size_t undo_left, redo_left;
  };
  const Case cases[] = {
      {3, 4, 5, 3, 2},  // the two farthest redo steps go
      {3, 4, 2, 2, 0},  // then the oldest undo steps
      {3, 4, 0, 1, 0},  // 0 counts as 1
      {3, 4, 9, 3, 4},
  };
  for (const auto& c : cases) {
    Engine engine = engine_new(tssn::new_session());
    push_steps(engine, c.undo_steps + c.redo_steps);
    for (int i = 0; i < c.redo_steps; ++i) ASSERT_TRUE(undo(engine));
    set_undo_levels(engine, c.levels);
    EXPECT_EQ(engine.undo_stack.size(), c.undo_left) << c.levels;
    ASSERT_EQ(engine.redo_stack.size(), c.redo_left) << c.levels;
    if (c.redo_left > 0) {
      EXPECT_EQ(engine.redo_stack.back().title, "Step 4") << c.levels;  // the nearest stays
    }
    if (c.undo_left > 0) {
      EXPECT_EQ(engine.undo_stack.back().title, "Step 3") << c.levels;
    }
  }
}

TEST(Undo, LiveTrackStatesSurviveUndoAndRedo) {
  auto session = tssn::new_session();
  session.tracks.push_back(testing::track(1));
  Engine engine = engine_new(std::move(session));

  // A track is added by a command, then both tracks are armed.
  auto previous = engine.shared_session();
  engine.session_mut().tracks.push_back(testing::track(2));
  push_undo(engine, "New Track", previous);
  for (auto& track : engine.session_mut_live().tracks) track.mixer.record_arm = true;
  engine.session_mut_live().tracks[1].mixer.input_monitor = true;

  ASSERT_TRUE(undo(engine));
  ASSERT_EQ(engine.session().tracks.size(), 1u);
  EXPECT_TRUE(engine.session().tracks[0].mixer.record_arm);  // kept across the undo
  EXPECT_FALSE(engine.session().tracks[0].mixer.input_monitor);

  engine.session_mut_live().tracks[0].mixer.record_arm = false;
  ASSERT_TRUE(redo(engine));
  ASSERT_EQ(engine.session().tracks.size(), 2u);
  EXPECT_FALSE(engine.session().tracks[0].mixer.record_arm);
  // Track 2 was not in the session being left: it comes back with both states off.
  EXPECT_FALSE(engine.session().tracks[1].mixer.record_arm);
  EXPECT_FALSE(engine.session().tracks[1].mixer.input_monitor);
}

TEST(Undo, EditModeAndLiveFlagsStayAsTheUserSetThem) {
  Engine engine = engine_new(tssn::new_session());
  auto previous = engine.shared_session();
  engine.session_mut().tracks.push_back(testing::track(1));
  push_undo(engine, "Move", previous);
  // Set after the step, as the non-undoable mode and option commands do.
  auto& edit = engine.session_mut().edit;
  edit.edit_mode = tssn::EditMode::Shuffle;
  edit.flags.insert("edit.snap_to_grid");
  edit.flags.insert("score.hide_names");
  engine.session_mut().edit.flags.insert("edit.relative_grid");

  ASSERT_TRUE(undo(engine));
  EXPECT_TRUE(engine.session().tracks.empty());
  EXPECT_EQ(engine.session().edit.edit_mode, tssn::EditMode::Shuffle);
  EXPECT_TRUE(engine.session().edit.flags.contains("edit.snap_to_grid"));
  EXPECT_TRUE(engine.session().edit.flags.contains("edit.relative_grid"));
  EXPECT_FALSE(engine.session().edit.flags.contains("score.hide_names"));  // not a live setting
}

TEST(Undo, PlainUndoSharesTheStoredSession) {
  Engine engine = engine_new(tssn::new_session());
  auto previous = engine.shared_session();
  engine.session_mut().name = "x";
  push_undo(engine, "Rename", previous);
  ASSERT_TRUE(undo(engine));
  EXPECT_EQ(engine.shared_session(), previous);  // nothing to carry: no copy was made
  EXPECT_TRUE(engine.session_changed());
  EXPECT_EQ(needs_undo(engine), "nothing to undo");
  EXPECT_EQ(needs_redo(engine), std::nullopt);
}

}  // namespace
}  // namespace tessaphon::engine
