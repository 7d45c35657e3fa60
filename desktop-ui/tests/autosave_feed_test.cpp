// The autosave feed of the running program, against a real autosave thread writing into a
// scratch folder: snapshots of modified revisions, the clean message, the periodic timer and the
// exit flush.
#include "tessaphon/desktop_ui/autosave_feed.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/desktop_ui/app_state.hpp"
#include "tessaphon/desktop_ui/ui_commands.hpp"
#include "tessaphon/tssn/session.hpp"

namespace {

using namespace std::chrono_literals;
using namespace tessaphon;
namespace fs = std::filesystem;

class AutosaveFeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessaphon-feed-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    state_.autosave_dir = (folder_ / "Autosave").string();
  }
  void TearDown() override {
    state_.autosave.handle.reset();  // the thread ends before its folder goes
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // The stores' session files under the autosave folder.
  std::vector<fs::path> stored_sessions() const {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_ / "Autosave", error))
      if (fs::exists(entry.path() / "session.tssn")) found.push_back(entry.path() / "session.tssn");
    return found;
  }

  void edit() { state_.engine.session_mut().comments += "x"; }
  void flush() {
    if (state_.autosave.handle) (void)engine::autosave_flush(*state_.autosave.handle);
  }

  fs::path folder_;
  desktop_ui::AppState state_ = desktop_ui::new_app_state(engine::engine_new(tssn::new_session()), std::nullopt, {});
};

TEST_F(AutosaveFeedTest, AModifiedRevisionIsStoredAndACleanOneRemovesTheStore) {
  desktop_ui::autosave_revision_step(state_);
  EXPECT_FALSE(state_.autosave.handle);  // nothing to keep: no thread yet
  edit();
  desktop_ui::autosave_revision_step(state_);
  flush();
  ASSERT_EQ(stored_sessions().size(), 1u);

  state_.engine.session_mut().comments.clear();  // back to the session as it was opened
  desktop_ui::autosave_revision_step(state_);
  flush();
  EXPECT_TRUE(stored_sessions().empty());
}

TEST_F(AutosaveFeedTest, ASaveThatLeavesTheSessionCleanRemovesTheStore) {
  edit();
  desktop_ui::autosave_revision_step(state_);
  flush();
  ASSERT_EQ(stored_sessions().size(), 1u);
  const auto saved = desktop_ui::dispatch_ui_command(state_, "session.save_as",
                                                     {{"path", (folder_ / "song.tssn").string()}});
  ASSERT_TRUE(saved) << saved.error();
  flush();
  EXPECT_TRUE(stored_sessions().empty());
}

TEST_F(AutosaveFeedTest, TheTimerWritesUnsavedWorkEvery120Seconds) {
  const auto start = std::chrono::steady_clock::time_point{} + 1000s;
  desktop_ui::autosave_periodic_step(state_, start);
  edit();
  desktop_ui::autosave_revision_step(state_);
  flush();
  ASSERT_EQ(stored_sessions().size(), 1u);
  fs::remove(stored_sessions().front());
  desktop_ui::autosave_periodic_step(state_, start + 119s);
  flush();
  EXPECT_TRUE(stored_sessions().empty());
  desktop_ui::autosave_periodic_step(state_, start + 120s);
  EXPECT_EQ(stored_sessions().size(), 1u);  // written and flushed by the step itself
  fs::remove(stored_sessions().front());
  desktop_ui::autosave_periodic_step(state_, start + 239s);  // the timer restarted at 120 s
  flush();
  EXPECT_TRUE(stored_sessions().empty());
}

TEST_F(AutosaveFeedTest, ExitKeepsUnsavedWorkUnlessQuitWasConfirmed) {
  edit();
  desktop_ui::final_autosave(state_);
  EXPECT_EQ(stored_sessions().size(), 1u);
  state_.autosave.handle.reset();
  fs::remove_all(folder_ / "Autosave");

  state_.quit_confirmed = true;
  desktop_ui::final_autosave(state_);
  EXPECT_TRUE(stored_sessions().empty());
}

}  // namespace
