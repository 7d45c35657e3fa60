#include <gtest/gtest.h>

#include "tessaphon/desktop_ui/docking/drag_payload.hpp"
#include "tessaphon/desktop_ui/docking/panel.hpp"

namespace dk = tessaphon::desktop_ui::docking;
namespace d = tessaphon::behavior::dock;
using dk::DragKind;
using dk::Panel;

TEST(DockDragPayload, EachGrabFillsItsOwnFields) {
  const dk::HostRegistration host{7, 2};
  const auto group = dk::start_group_drag<Panel>(host, DragKind::Group, Panel::Clips, 99, "Clips", 230, 400);
  EXPECT_EQ(*group.payload, (dk::DockDragPayload<Panel>{host, 99, std::nullopt, dk::Vec2{230, 400}, std::nullopt,
                                                        DragKind::Group, Panel::Clips, 0}));
  EXPECT_EQ(group.label, "Clips");
  const auto tab = dk::start_tab_drag<Panel>(std::nullopt, DragKind::OnePanel, Panel::Midi, 5, dk::Vec2{300, 200}, std::nullopt);
  EXPECT_EQ(*tab.payload, (dk::DockDragPayload<Panel>{{0, 0}, 5, dk::Vec2{300, 200}, std::nullopt, std::nullopt,
                                                      DragKind::OnePanel, Panel::Midi, 0}));
  EXPECT_FALSE(tab.label);
  const auto window = dk::start_window_drag<Panel>(host, Panel::History, 1, 6, 260, 300);
  EXPECT_EQ(*window.payload, (dk::DockDragPayload<Panel>{host, 6, dk::Vec2{260, 300}, std::nullopt, std::nullopt,
                                                         DragKind::Window, Panel::History, 1}));
  EXPECT_FALSE(window.label);
}

TEST(DockDragPayload, OnlyAnotherStateOfTheSameAreaEndsTheDrag) {
  const auto ours = dk::start_tab_drag<Panel>(dk::HostRegistration{7, 2}, DragKind::OnePanel, Panel::Midi, 1, {}, {});
  const auto unregistered = dk::start_tab_drag<Panel>(std::nullopt, DragKind::OnePanel, Panel::Midi, 1, {}, {});
  struct Case {
    const char* name;
    std::optional<dk::AreaDragRecord> record;
    const dk::DockDragPayload<Panel>* payload;
    std::uint64_t state_word;
    bool ends;
  };
  const Case cases[] = {
      {"the area's record from another state", dk::AreaDragRecord{7, 1}, nullptr, 2, true},
      {"the area's record from this state", dk::AreaDragRecord{7, 2}, nullptr, 2, false},
      {"another area's record", dk::AreaDragRecord{8, 1}, nullptr, 2, false},
      {"a payload from another state", std::nullopt, ours.payload.get(), 3, true},
      {"a payload from this state", std::nullopt, ours.payload.get(), 2, false},
      {"a payload started without a host", std::nullopt, unregistered.payload.get(), 3, false},
      {"another area's record, then our payload", dk::AreaDragRecord{8, 1}, ours.payload.get(), 3, true},
      {"an empty slot", std::nullopt, nullptr, 2, false},
  };
  for (const auto& c : cases) EXPECT_EQ(dk::drag_of_other_state(c.record, c.payload, 7, c.state_word), c.ends) << c.name;
}

TEST(DockRuleClosures, AnswerFromTheRulesAndTheLock) {
  // Midi: no moving, closing or tabbing (pinned); clips: only tabbing withdrawn; the rest free.
  const dk::RulesFunction<Panel> rules = [](const Panel& p) {
    d::PanelRules r;
    if (p == Panel::Midi) r.can_move = r.can_close = r.can_tab = false;
    if (p == Panel::Clips) r.can_tab = false;
    return r;
  };
  EXPECT_TRUE(dk::move_test(rules)(Panel::Midi));
  EXPECT_FALSE(dk::move_test(rules)(Panel::Clips));
  EXPECT_TRUE(dk::pinned_test(rules)(Panel::Midi));
  EXPECT_FALSE(dk::pinned_test(rules)(Panel::Clips));
  EXPECT_TRUE(dk::locked_move_test(rules, true)(Panel::Tracks));
  EXPECT_FALSE(dk::locked_move_test(rules, false)(Panel::Tracks));
  // Locked, a panel that only may not be tabbed counts as pinned even though it may move and close.
  EXPECT_TRUE(dk::locked_pinned_test(rules, true)(Panel::Clips));
  EXPECT_FALSE(dk::locked_pinned_test(rules, false)(Panel::Clips));
  EXPECT_FALSE(dk::locked_pinned_test(rules, true)(Panel::Tracks));
  EXPECT_EQ(dk::locked_rules(rules, true)(Panel::Tracks), (d::PanelRules{false, false, false, true, true, true, true, true}));
  EXPECT_EQ(dk::locked_rules(rules, false)(Panel::Tracks), d::PanelRules{});

  const d::RulesTable<Panel> table{{Panel::Midi, d::PanelRules{false, true, false, false, true, true, true, true}},
                                   {Panel::Clips, d::PanelRules{true, false, true, true, true, true, true, true}}};
  EXPECT_TRUE(dk::table_pinned_test(table)(Panel::Midi));
  EXPECT_FALSE(dk::table_pinned_test(table)(Panel::Clips));
  EXPECT_FALSE(dk::table_pinned_test(table)(Panel::History));
  EXPECT_EQ(dk::table_rules_function(table)(Panel::History), d::PanelRules{});
  EXPECT_FALSE(dk::table_rules_function(table)(Panel::Clips).can_float);

  const auto dragged = dk::dragged_test<Panel>({Panel::Clips, Panel::Memory});
  EXPECT_TRUE(dragged(Panel::Memory));
  EXPECT_FALSE(dragged(Panel::Midi));
  const auto list = dk::one_edit_list<Panel>(d::edit::Close<Panel>{Panel::Midi});
  ASSERT_EQ(list.size(), 1U);
  EXPECT_TRUE(list[0] == dk::Action{d::edit::Close<Panel>{Panel::Midi}});
}
