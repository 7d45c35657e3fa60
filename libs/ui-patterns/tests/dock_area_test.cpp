#include "tessaphon/ui_patterns/dock_area.hpp"

#include <gtest/gtest.h>

#include "tessaphon/behavior/dock/area_key_hash.hpp"
#include "tessaphon/ui_patterns/panel_descriptions.hpp"

namespace {

using namespace tessaphon;

TEST(DockAreaKey, EveryFieldChangesTheHashAndTheHashIsStable) {
  const ui_patterns::DockAreaKey key{7, 3, 12, false};
  const base::Hash128 h = behavior::dock::dock_area_key_hash(key);
  EXPECT_EQ(behavior::dock::dock_area_key_hash(key), h);
  for (const ui_patterns::DockAreaKey other : {ui_patterns::DockAreaKey{8, 3, 12, false},
                                               ui_patterns::DockAreaKey{7, 4, 12, false},
                                               ui_patterns::DockAreaKey{7, 3, 13, false},
                                               ui_patterns::DockAreaKey{7, 3, 12, true},
                                               ui_patterns::DockAreaKey{3, 7, 12, false}})
    EXPECT_NE(behavior::dock::dock_area_key_hash(other), h);
}

TEST(PanelDescriptions, LookupGivesACopyOrNone) {
  std::map<int, ui_patterns::PanelDescription> table;
  table[1] = {ui_patterns::StepLengths{80, 40}, 3, true};
  auto copy = ui_patterns::lookup_clone_keyed_entry(table, 1);
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy, table[1]);
  copy->step_count = 9;
  EXPECT_EQ(table[1].step_count, 3);
  EXPECT_EQ(ui_patterns::lookup_clone_keyed_entry(table, 2), std::nullopt);
}

}  // namespace
