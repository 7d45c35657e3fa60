#include <gtest/gtest.h>

#include "dock_fixtures.hpp"

using namespace dock_fixtures;
using tessaphon::behavior::DockError;

TEST(DockWorkspace, FixtureIsValidAndWalksTreeThenWindows) {
  const Workspace w = edit_window();
  EXPECT_TRUE(d::validate_dock_workspace(w));
  EXPECT_EQ(d::panel_values(d::dock_workspace_panels(w.layout)),
            (std::vector<Panel>{1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(w.layout.next_window_id, 4U);
}
