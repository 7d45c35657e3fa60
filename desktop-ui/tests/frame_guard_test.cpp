#include "tessaphon/desktop_ui/frame_guard.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tessaphon/tssn/session.hpp"

namespace {

using namespace tessaphon;
using desktop_ui::kInternalErrorAutosaved;
using desktop_ui::kInternalErrorRestart;

struct FrameGuard : ::testing::Test {
  desktop_ui::AppState state = desktop_ui::new_app_state(engine::engine_new(tssn::new_session()), std::nullopt, {});
  int autosaves = 0;
  bool autosave_fails = false;
  void SetUp() override {
    state.write_autosave = [this]() -> std::expected<void, std::string> {
      ++autosaves;
      if (autosave_fails) return std::unexpected(std::string("disk full"));
      return {};
    };
  }
  void failing_step() {
    desktop_ui::run_guarded(state, [] { throw std::runtime_error("index out of range"); });
  }
  void edit() { state.engine.session_mut().name = "Edited " + std::to_string(state.engine.revision()); }
};

TEST_F(FrameGuard, AFailureBeforeAnyEditGivesTheRestartNoticeWithoutAnAutosave) {
  failing_step();
  EXPECT_EQ(state.ui_state.status, kInternalErrorRestart);
  EXPECT_EQ(autosaves, 0);
}

TEST_F(FrameGuard, AStepFailingEveryFrameGivesOneNoticeAndOneAutosaveUntilTheRevisionMoves) {
  edit();
  failing_step();
  EXPECT_EQ(state.ui_state.status, kInternalErrorAutosaved);
  state.ui_state.status = "something else";
  for (int frame = 0; frame < 5; ++frame) {
    failing_step();
    desktop_ui::run_guarded(state, [] { throw 42; });  // the other step, same frame
  }
  EXPECT_EQ(state.ui_state.status, "something else");
  EXPECT_EQ(autosaves, 1);

  edit();
  failing_step();
  EXPECT_EQ(state.ui_state.status, kInternalErrorAutosaved);
  EXPECT_EQ(autosaves, 2);
}

TEST_F(FrameGuard, AFailedAutosaveEndsAsTheRestartNotice) {
  autosave_fails = true;
  edit();
  failing_step();
  EXPECT_EQ(autosaves, 1);
  EXPECT_EQ(state.ui_state.status, kInternalErrorRestart);
}

TEST_F(FrameGuard, WithoutAnAutosaveStoreTheNoticeSaysRestart) {
  state.write_autosave = nullptr;
  edit();
  failing_step();
  EXPECT_EQ(state.ui_state.status, kInternalErrorRestart);
}

TEST_F(FrameGuard, WhatTheStepDidBeforeItFailedStaysAndANormalStepIsLeftAlone) {
  int reached = 0;
  desktop_ui::run_guarded(state, [&] {
    ++reached;
    state.ui_state.show_about = true;
    throw std::logic_error("broken");
  });
  EXPECT_EQ(reached, 1);
  EXPECT_TRUE(state.ui_state.show_about);

  edit();
  state.ui_state.status = "kept";
  desktop_ui::run_guarded(state, [&] { ++reached; });
  EXPECT_EQ(reached, 2);
  EXPECT_EQ(state.ui_state.status, "kept");
  EXPECT_EQ(autosaves, 0);
}

}  // namespace
