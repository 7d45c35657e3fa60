#include <gtest/gtest.h>

#include "dock_fixtures.hpp"
#include "tessaphon/behavior/dock/area_key_hash.hpp"

using namespace dock_fixtures;
using tessaphon::behavior::DockError;

namespace {
d::DockResult apply(Workspace& w, std::vector<Action> edits, bool locked = false) {
  return d::apply_dock_edits<Panel>(w, edits, locked);
}
const Location* hidden_of(const Workspace& w, Panel p) {
  const auto* pair = d::find_pair(w.hidden, p);
  return pair == nullptr ? nullptr : &pair->second;
}
}  // namespace

TEST(DockTransaction, FailureLeavesTheWorkspaceUntouched) {
  Workspace w = edit_window();
  const Saved before = w.layout;
  const auto revision = w.revision;
  // The first edit alone would succeed; the second cannot, so neither applies.
  const auto r = apply(w, {d::edit::Close<Panel>{4}, d::edit::Move<Panel>{7, 7, d::TabPlacement<Panel>{}}});
  EXPECT_EQ(r.error(), DockError::UnsupportedPlacement);
  EXPECT_TRUE(w.layout == before);
  EXPECT_EQ(w.revision, revision);
  EXPECT_TRUE(w.hidden.empty());

  Workspace newer = edit_window();
  newer.version = 5;
  EXPECT_EQ(apply(newer, {d::edit::Activate<Panel>{4}}).error(), DockError::NewerVersion);
}

TEST(DockTransaction, ClosingAGroupRemembersItTogetherAndReopensIt) {
  Workspace w = edit_window();
  const auto instance = w.instance_id;
  ASSERT_TRUE(apply(w, {d::edit::CloseGroup<Panel>{8}}));
  EXPECT_EQ(w.revision, 1U);
  EXPECT_EQ(w.instance_id, instance);
  for (Panel p : {8, 9}) {
    ASSERT_NE(hidden_of(w, p), nullptr) << p;
    EXPECT_EQ(hidden_of(w, p)->closed_with, (std::vector<Panel>{8, 9})) << p;
  }
  ASSERT_TRUE(apply(w, {d::edit::Open<Panel>{9, std::nullopt}}));
  EXPECT_TRUE(w.hidden.empty());
  const auto at = d::find_panel_location(w.layout, Panel{9});
  ASSERT_TRUE(at);
  const auto* g = d::group_at(w.layout, *at);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->panels, (std::vector<Panel>{8, 9}));
  EXPECT_EQ(g->panels[g->active], 9);  // the asked panel is the visible one
}

TEST(DockTransaction, ClosingOnePanelOfAGroupRecordsNoPartners) {
  Workspace w = d::make_workspace<Panel>(tabs({1, 2, 3}));
  ASSERT_TRUE(apply(w, {d::edit::Close<Panel>{2}}));
  ASSERT_NE(hidden_of(w, 2), nullptr);
  EXPECT_TRUE(hidden_of(w, 2)->closed_with.empty());
  EXPECT_EQ(hidden_of(w, 2)->anchor, Panel{1});
}

TEST(DockTransaction, FloatingRemembersTheDockedPlaceOnce) {
  Workspace w = edit_window();
  const d::Rect frame{50, 50, 350, 250};
  ASSERT_TRUE(apply(w, {d::edit::Float<Panel>{4, frame}}));
  ASSERT_EQ(w.floated.size(), 1U);
  EXPECT_EQ(w.floated[0].first, 4);
  EXPECT_EQ(w.floated[0].second.anchor, Panel{0});
  ASSERT_TRUE(apply(w, {d::edit::Float<Panel>{4, {60, 60, 360, 260}}}));
  EXPECT_EQ(w.floated.size(), 1U);
  ASSERT_TRUE(apply(w, {d::edit::Move<Panel>{4, 5, d::TabPlacement<Panel>{}}}));
  EXPECT_TRUE(w.floated.empty());
}

TEST(DockTransaction, OpenWithoutAnchorFindsADefaultPlace) {
  Workspace with_end_dock = edit_window();
  ASSERT_TRUE(apply(with_end_dock, {d::edit::Open<Panel>{12, std::nullopt}}));
  EXPECT_EQ(d::find_panel_location(with_end_dock.layout, Panel{12}), std::optional<d::PanelLocation>(d::InColumn{{1, 1}, 0, 0}));
  EXPECT_EQ(d::panels_of_unit(with_end_dock.layout, Panel{12}, d::Unit::Group).value(), (std::vector<Panel>{7, 12}));

  // No dock: the window's end edge, beside the first panel that is not pinned.
  Workspace plain = d::make_workspace<Panel>(hsplit(tabs({0}), tabs({3})));
  ASSERT_TRUE(apply(plain, {d::edit::Open<Panel>{5, std::nullopt}}));
  const auto& root = std::get<d::Split<Panel>>(plain.layout.root->value);
  EXPECT_EQ(root.size, d::SplitSize::ratio(0.75F));
  EXPECT_EQ(*root.second, tabs({5}));

  Workspace empty = d::make_workspace<Panel>(std::nullopt);
  ASSERT_TRUE(apply(empty, {d::edit::Open<Panel>{5, std::nullopt}}));
  EXPECT_EQ(*empty.layout.root, tabs({5}));
}

TEST(DockTransaction, HiddenPanelWhoseRememberedPlaceIsGoneStillOpens) {
  // Panel 2 was hidden beside panel 3, which has since left; its place can no longer be
  // found, yet showing it must not fail for ever.
  Workspace w = d::make_workspace<Panel>(tabs({1}));
  Location gone;
  gone.anchor = Panel{3};
  w.hidden.push_back({2, gone});
  ASSERT_TRUE(d::set_panel_shown<Panel>(w, 2, true, std::nullopt, false));
  EXPECT_TRUE(d::layout_contains_panel(w.layout, Panel{2}));
  EXPECT_TRUE(w.hidden.empty());
  // With an anchor asked for, it goes beside that anchor.
  Workspace anchored = d::make_workspace<Panel>(hsplit(tabs({1}), tabs({4})));
  anchored.hidden.push_back({2, gone});
  ASSERT_TRUE(d::set_panel_shown<Panel>(anchored, 2, true, Panel{4}, false));
  EXPECT_EQ(d::panels_of_unit(anchored.layout, Panel{2}, d::Unit::Group).value(), (std::vector<Panel>{4, 2}));
}

TEST(DockTransaction, StepGroupTable) {
  struct Case {
    const char* name;
    Panel panel;
    bool up;
    bool locked;
    std::optional<DockError> error;
  };
  const Case cases[] = {
      {"down within a column", 7, false, false, std::nullopt},
      {"up on the first group", 7, true, false, DockError::MissingDestination},
      {"in a tab group of the tree", 4, false, false, DockError::UnsupportedPlacement},
      {"locked", 7, false, true, DockError::OperationNotAllowed},
      {"not placed", 12, false, false, DockError::MissingPanel},
  };
  for (const auto& c : cases) {
    Workspace w = edit_window();
    const auto r = apply(w, {d::edit::StepGroup<Panel>{c.panel, c.up}}, c.locked);
    EXPECT_EQ(r ? std::nullopt : std::optional(r.error()), c.error) << c.name;
  }
  Workspace w = edit_window();
  ASSERT_TRUE(apply(w, {d::edit::StepGroup<Panel>{7, false}}));
  EXPECT_EQ(d::find_panel_location(w.layout, Panel{7}), std::optional<d::PanelLocation>(d::InColumn{{1, 1}, 0, 1}));
}

TEST(DockTransaction, BuiltInRulesGuardTheDocumentView) {
  struct Case {
    const char* name;
    Action edit;
    bool locked;
    std::optional<DockError> error;
  };
  const Case cases[] = {
      {"close the document view", d::edit::Close<Panel>{0}, false, DockError::OperationNotAllowed},
      {"move the document view", d::edit::Move<Panel>{0, 7, d::TabPlacement<Panel>{}}, false, DockError::OperationNotAllowed},
      {"tab beside the document view", d::edit::Move<Panel>{5, 0, d::TabPlacement<Panel>{}}, false, DockError::OperationNotAllowed},
      {"split beside the document view", d::edit::Move<Panel>{5, 0, d::SplitPlacement{d::DockSide::End}}, false, std::nullopt},
      {"close while locked", d::edit::Close<Panel>{4}, true, DockError::OperationNotAllowed},
      {"resize while locked", d::edit::ResizeGroup<Panel>{8, 10.0F}, true, std::nullopt},
      {"native placement while locked", d::edit::SetNative<Panel>{10, native_of(640, 480)}, true,
       std::nullopt},
  };
  for (const auto& c : cases) {
    Workspace w = edit_window();
    const auto r = d::apply_dock_edit<Panel>(w, c.edit, c.locked);
    EXPECT_EQ(r ? std::nullopt : std::optional(r.error()), c.error) << c.name;
  }
}

TEST(DockTransaction, RulesTableRefusesNewOffendersOnly) {
  d::RulesTable<Panel> table;
  table[5].can_group = false;  // panel 5 must sit alone
  const auto run = [&](Workspace& w, Action a) {
    const Action edits[] = {std::move(a)};
    return d::dock_transaction<Panel>(w, edits, false, d::TableRules<Panel>{table});
  };
  Workspace w = edit_window();
  EXPECT_EQ(run(w, d::edit::Move<Panel>{5, 7, d::TabPlacement<Panel>{}}).error(), DockError::OperationNotAllowed);
  // Panel 5 already shares its stack with 6: an edit elsewhere leaves that offence as it is.
  EXPECT_TRUE(run(w, d::edit::ResizeGroup<Panel>{8, 40.0F}));
  // Locked and absent from the table: refused a group step, but not pinned.
  EXPECT_TRUE(d::move_refused(d::table_rules_locked<Panel>(true, table, 9)));
  EXPECT_FALSE(d::pinned(d::table_rules_locked<Panel>(true, table, 9)));
}

TEST(DockTransaction, SetPanelShownRunsOnlyWhatIsNeeded) {
  Workspace w = edit_window();
  ASSERT_TRUE(d::set_panel_shown<Panel>(w, 12, false, std::nullopt, false));
  EXPECT_EQ(w.revision, 0U);
  ASSERT_TRUE(d::set_panel_shown<Panel>(w, 9, true, std::nullopt, true));  // placed: activate, even locked
  EXPECT_EQ(w.revision, 1U);
  ASSERT_TRUE(d::set_panel_shown<Panel>(w, 9, false, std::nullopt, false));
  EXPECT_NE(hidden_of(w, 9), nullptr);
  ASSERT_TRUE(d::set_panel_shown<Panel>(w, 9, true, std::nullopt, false));
  EXPECT_EQ(d::panels_of_unit(w.layout, Panel{9}, d::Unit::Group).value(), (std::vector<Panel>{8, 9}));
  Workspace bad = edit_window();
  bad.version = 9;
  EXPECT_EQ(d::set_panel_shown<Panel>(bad, 4, true, std::nullopt, false).error(), DockError::NewerVersion);
  EXPECT_EQ(d::close_others_candidates<Panel>(edit_window(), 9, {}), (std::vector<Panel>{8}));
  EXPECT_TRUE(d::close_others_candidates<Panel>(edit_window(), 7, {}).empty());
}

TEST(DockAreaKeyHash, HashesTheFieldsInOrder) {
  struct Key {
    std::uint64_t area = 0;
    std::uint64_t stamp = 0;
    void write_to(tessaphon::base::SipHasher13& h) const {
      h.write_u64(area);
      h.write_u64(stamp);
    }
  };
  auto reference = tessaphon::base::SipHasher13::wide();
  reference.write_u64(3);
  reference.write_u64(9);
  EXPECT_EQ(d::dock_area_key_hash(Key{3, 9}), reference.finish128());
  EXPECT_NE(d::dock_area_key_hash(Key{3, 9}), d::dock_area_key_hash(Key{9, 3}));
}
