#include <gtest/gtest.h>

#include "tessaphon/desktop_ui/docking/drag_payload.hpp"
#include "tessaphon/desktop_ui/docking/panel.hpp"

namespace dk = tessaphon::desktop_ui::docking;
namespace d = tessaphon::behavior::dock;
using dk::DragKind;
using dk::Panel;

namespace {

namespace dd = tessaphon::ui_contract::dock_drag;
using tessaphon::gui::Context;

// The payload the context's drag slot holds, or none.
std::optional<dk::DockDragPayload<Panel>> payload_in(Context& ctx) {
  if (auto p = dd::overlay_open_kind7<dk::DockDragPayload<Panel>>(ctx)) return *p;
  return std::nullopt;
}

}  // namespace

TEST(DockDragPayload, EachGrabFillsItsOwnFields) {
  const dk::HostRegistration host{7, 2};
  {
    Context ctx;
    tessaphon::ui_panels::set_host_registration(ctx, host);
    dk::start_group_drag<Panel>(ctx, DragKind::Group, Panel::Clips, 99, "Clips", 230, 400);
    EXPECT_EQ(payload_in(ctx), (dk::DockDragPayload<Panel>{host, 99, std::nullopt, dk::Vec2{230, 400}, std::nullopt,
                                                           DragKind::Group, Panel::Clips, 0}));
    EXPECT_EQ(dd::drag_label(ctx), "Clips");
    EXPECT_EQ(dd::drag_source(ctx), 99u);
  }
  {
    Context ctx;  // no host registered
    dk::start_tab_drag<Panel>(ctx, DragKind::OnePanel, Panel::Midi, 5, dk::Vec2{300, 200}, std::nullopt);
    EXPECT_EQ(payload_in(ctx), (dk::DockDragPayload<Panel>{{0, 0}, 5, dk::Vec2{300, 200}, std::nullopt, std::nullopt,
                                                           DragKind::OnePanel, Panel::Midi, 0}));
    EXPECT_EQ(dd::drag_label(ctx), std::nullopt);
  }
  {
    Context ctx;
    tessaphon::ui_panels::set_host_registration(ctx, host);
    dk::start_window_drag<Panel>(ctx, Panel::History, 1, 6, 260, 300);
    EXPECT_EQ(payload_in(ctx), (dk::DockDragPayload<Panel>{host, 6, dk::Vec2{260, 300}, std::nullopt, std::nullopt,
                                                           DragKind::Window, Panel::History, 1}));
    EXPECT_EQ(dd::drag_label(ctx), std::nullopt);
  }
}

TEST(DockDragPayload, OnlyAnotherStateOfTheSameAreaEndsTheDrag) {
  const dk::DockDragPayload<Panel> ours{{7, 2}, 1, {}, {}, {}, DragKind::OnePanel, Panel::Midi, 0};
  const dk::DockDragPayload<Panel> unregistered{{0, 0}, 1, {}, {}, {}, DragKind::OnePanel, Panel::Midi, 0};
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
      {"a payload from another state", std::nullopt, &ours, 3, true},
      {"a payload from this state", std::nullopt, &ours, 2, false},
      {"a payload started without a host", std::nullopt, &unregistered, 3, false},
      {"another area's record, then our payload", dk::AreaDragRecord{8, 1}, &ours, 3, true},
      {"an empty slot", std::nullopt, nullptr, 2, false},
  };
  for (const auto& c : cases) EXPECT_EQ(dk::drag_of_other_state(c.record, c.payload, 7, c.state_word), c.ends) << c.name;
}

TEST(DockDragPayload, TheAreaEndsDragsOfItsOtherStatesInTheSlot) {
  {
    Context ctx;
    tessaphon::ui_panels::set_host_registration(ctx, {7, 2});
    dk::start_tab_drag<Panel>(ctx, DragKind::OnePanel, Panel::Midi, 1, std::nullopt, std::nullopt);
    dk::end_dock_drag_of_other_state<Panel>(ctx, 7, 2);
    EXPECT_TRUE(payload_in(ctx)) << "its own state keeps the drag";
    EXPECT_EQ(dd::frame_read_mask(ctx), 1u << dd::kDragSlot);
    dk::end_dock_drag_of_other_state<Panel>(ctx, 8, 3);
    EXPECT_TRUE(payload_in(ctx)) << "another area keeps the drag";
    dk::end_dock_drag_of_other_state<Panel>(ctx, 7, 3);
    EXPECT_FALSE(payload_in(ctx));
    EXPECT_EQ(dd::drag_outcome(ctx), dd::DragOutcome::Ended);
  }
  {
    Context ctx;
    dd::start_drag_with_payload(ctx, 4, std::make_shared<const dk::AreaDragRecord>(dk::AreaDragRecord{7, 1}),
                                std::nullopt);
    dk::end_dock_drag_of_other_state<Panel>(ctx, 7, 2);
    EXPECT_EQ(dd::drag_source(ctx), std::nullopt);
  }
  {
    Context ctx;  // a drag started while no host was registered never matches a real area
    dk::start_tab_drag<Panel>(ctx, DragKind::OnePanel, Panel::Midi, 1, std::nullopt, std::nullopt);
    dk::end_dock_drag_of_other_state<Panel>(ctx, 7, 2);
    EXPECT_TRUE(payload_in(ctx));
  }
}

TEST(DockMenuGlue, BuildsTheApplicationEntriesAndReleasesTheState) {
  auto state = std::make_shared<tessaphon::desktop_ui::MenuState>();
  state->app_entries = {{"Close Others", "dock.close_others"}};
  const auto glue = dk::dock_menu_glue(state);
  tessaphon::desktop_ui::Menu menu;
  menu.items.push_back({"Float", "dock.float"});
  const long held = state.use_count();
  glue(menu);
  EXPECT_EQ(state.use_count(), held);
  EXPECT_EQ(menu.items, (std::vector<tessaphon::desktop_ui::MenuItem>{{"Float", "dock.float"},
                                                                      {"Close Others", "dock.close_others"}}));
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
