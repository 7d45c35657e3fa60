#include <gtest/gtest.h>

#include "tessaphon/ui_contract/runtime/focus_record.hpp"

namespace {

using namespace tessaphon::ui_contract;

FocusStop stop(std::uint64_t id, std::uint8_t tab = 1) {
  FocusStop s;
  s.id = id;
  s.owner = id;
  s.tab_stop = tab;
  return s;
}

FocusScope scope(std::uint64_t id, std::uint8_t remembers = 0, std::uint8_t traps = 0) {
  FocusScope s;
  s.id = id;
  s.remembers = remembers;
  s.traps = traps;
  return s;
}

TEST(FocusRecord, ARequestBeforeTheWidgetIsDrawnFocusesItWhenItRegisters) {
  FocusRecord record;
  const FocusActions asked = focus_request(record, std::uint64_t{7});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].id, 7u);
  EXPECT_FALSE(asked[0].tab || asked[0].horizontal || asked[0].vertical || asked[0].escape);
  ASSERT_TRUE(record.pending.has_value());

  FocusStop field = stop(7);
  field.key_capture = 1;
  field.claimed_keys = {kKeyCodeEscape};
  const FocusActions registered = focus_stop_register(record, field);
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_TRUE(registered[0].tab);
  EXPECT_TRUE(registered[0].escape);
  EXPECT_FALSE(record.pending.has_value());
  ASSERT_NE(focused_stop(record), nullptr);
  EXPECT_EQ(focused_stop(record)->id, 7u);
}

TEST(FocusRecord, AnUnknownNameAnswersNothingAndLeavesThePendingRequest) {
  FocusRecord record;
  focus_request(record, std::uint64_t{3});
  EXPECT_TRUE(focus_request(record, std::string("nowhere")).empty());
  EXPECT_EQ(record.pending->id, 3u);
}

TEST(FocusRecord, ThePartLastFocusedStaysTheFocusedStopOfItsWidget) {
  FocusRecord record;
  FocusStop whole = stop(5);
  FocusStop second = stop(5);
  second.part = FocusPartNamed{"second"};
  FocusStop scoped_a = stop(5);
  scoped_a.part = FocusPartScoped{1, "x"};
  focus_stop_register(record, whole);
  focus_stop_register(record, second);
  focus_stop_register(record, scoped_a);
  focus_request(record, StopAddress{5, FocusPartNamed{"second"}});
  EXPECT_EQ(focused_stop(record)->part, FocusPart(FocusPartNamed{"second"}));
  // The same text under another handle is another stop.
  EXPECT_EQ(focus_stop_find(record, {5, FocusPartScoped{2, "x"}}), nullptr);
}

TEST(FocusRecord, ScopesRememberWhereFocusCameFromAndGiveItBackOnClose) {
  FocusRecord record;
  focus_stop_register(record, stop(1));  // outside
  focus_scope_open(record, scope(100, 1));
  focus_stop_register(record, stop(2));
  focus_stop_register(record, stop(3));
  focus_scope_close(record);
  focus_scope_open(record, scope(200, 1, 1));  // remembers and traps: records nothing
  focus_stop_register(record, stop(4));
  focus_scope_close(record);
  focus_pass_rotate(record);
  // The next pass registers the same tables again.
  focus_stop_register(record, stop(1));
  focus_scope_open(record, scope(100, 1));
  focus_stop_register(record, stop(2));
  focus_stop_register(record, stop(3));
  focus_scope_close(record);
  focus_scope_open(record, scope(200, 1, 1));
  focus_stop_register(record, stop(4));
  focus_scope_close(record);

  focus_request(record, std::uint64_t{1});
  focus_request(record, std::uint64_t{2});  // enters scope 100 from outside
  ASSERT_TRUE(focus_scope_lookup(record, 100)->remembered.has_value());
  EXPECT_EQ(focus_scope_lookup(record, 100)->remembered->id, 1u);
  focus_request(record, std::uint64_t{3});  // a move inside keeps the memory
  EXPECT_EQ(focus_scope_lookup(record, 100)->remembered->id, 1u);

  const FocusStop* back = focus_return(record, false, 100);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->id, 1u);

  focus_request(record, std::uint64_t{4});
  EXPECT_FALSE(focus_scope_lookup(record, 200)->remembered.has_value());
}

TEST(FocusRecord, AScopeWhoseOpenerLiesInsideItHasNoOpener) {
  FocusRecord record;
  FocusScope closing = scope(100, 1);
  closing.remembered = StopAddress{2, FocusPartWhole{}};
  focus_scope_open(record, closing);
  focus_stop_register(record, stop(2));
  focus_scope_close(record);
  EXPECT_EQ(scope_opener(record, 100), nullptr);
}

// Two passes of stops in scopes: 1 at the top, a see-through scope 10 (mode 2) holding 2, a plain
// scope 11 holding 3, a trapping scope 12 holding 4.
FocusRecord tab_tables() {
  FocusRecord record;
  for (int pass = 0; pass < 2; ++pass) {
    focus_pass_rotate(record);
    focus_scope_open(record, scope(1));
    focus_stop_register(record, stop(1));
    FocusScope see_through = scope(10);
    see_through.mode = 2;
    focus_scope_open(record, see_through);
    focus_stop_register(record, stop(2));
    focus_scope_close(record);
    focus_scope_open(record, scope(11));
    focus_stop_register(record, stop(3));
    focus_scope_close(record);
    focus_scope_open(record, scope(12, 0, 1));
    focus_stop_register(record, stop(4));
    focus_scope_close(record);
    focus_stop_register(record, stop(5, 0));  // not in the Tab order
    focus_scope_close(record);
  }
  return record;
}

TEST(FocusTab, CandidatesSeeThroughOpenScopesButNotPlainOnes) {
  const FocusRecord record = tab_tables();
  std::vector<std::uint64_t> ids;
  for (const TabCandidate& c : tab_candidates(record, 1, false)) ids.push_back(c.stop->id);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 2, 4}));
  ids.clear();
  for (const TabCandidate& c : tab_candidates(record, 1, true)) ids.push_back(c.stop->id);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 2, 4, 5}));
}

TEST(FocusTab, TabWrapsWithinTheTrappingScope) {
  FocusRecord record = tab_tables();
  ASSERT_TRUE(focus_tab_move(record, true).has_value());  // nothing focused: from the first
  EXPECT_EQ(focused_stop(record)->id, 4u);                 // the last trapping scope listed
  focus_tab_move(record, true);
  EXPECT_EQ(focused_stop(record)->id, 4u);  // the trap holds one stop
}

// A row node 50 of stops 1..4 (previous pass), optionally mirrored or with pages.
FocusRecord row(NavNode node, int count = 4) {
  FocusRecord record;
  node.id = 50;
  record.now.nav_index[50] = node;
  for (int i = 1; i <= count; ++i) {
    FocusStop s = stop(static_cast<std::uint64_t>(i));
    s.node = 50;
    focus_stop_register(record, s);
  }
  focus_pass_rotate(record);
  return record;
}

struct MoveCase {
  const char* name;
  NavNode node;
  std::uint64_t from;
  NavMove move;
  bool horizontal_key;
  std::optional<std::uint64_t> to;  // none: no answer; 0: swallowed
};

TEST(FocusNav, DirectionalMovesFollowTheNodeRules) {
  NavNode plain_row;
  plain_row.orientation = 1;
  NavNode mirrored = plain_row;
  mirrored.mirrored = 1;
  NavNode passing = plain_row;
  passing.passes = 1;
  NavNode paged_column;
  paged_column.orientation = 2;
  paged_column.page_size = 0;  // pages by 10
  NavNode unpaged_column;
  unpaged_column.orientation = 2;
  const MoveCase cases[] = {
      {"right in a row", plain_row, 2, NavMove::Right, true, 3},
      {"mirrored left from the arrow key", mirrored, 2, NavMove::Left, true, 3},
      {"mirrored left from another source", mirrored, 2, NavMove::Left, false, 1},
      {"right at the end is swallowed", plain_row, 4, NavMove::Right, true, 0},
      {"right at the end passes on", passing, 4, NavMove::Right, true, std::nullopt},
      {"up is not a row's", plain_row, 2, NavMove::Up, false, std::nullopt},
      {"page size 0 pages by 10 to the end", paged_column, 1, NavMove::PageDown, false, 4},
      {"no page size: not taken", unpaged_column, 1, NavMove::PageDown, false, std::nullopt},
  };
  for (const MoveCase& c : cases) {
    FocusRecord record = row(c.node);
    const auto answer = nav_move(record, {c.from, FocusPartWhole{}}, c.move, 0, c.horizontal_key);
    if (!c.to) {
      EXPECT_FALSE(answer.has_value()) << c.name;
    } else if (*c.to == 0) {
      ASSERT_TRUE(answer.has_value()) << c.name;
      EXPECT_TRUE(answer->empty()) << c.name;
    } else {
      ASSERT_TRUE(answer.has_value()) << c.name;
      ASSERT_EQ(answer->size(), 1u) << c.name;
      EXPECT_EQ((*answer)[0].id, *c.to) << c.name;
      EXPECT_TRUE((*answer)[0].horizontal && (*answer)[0].vertical) << c.name;
    }
  }
}

TEST(FocusNav, LeftFromTheFirstMemberOfAStopNodeFocusesItsOwner) {
  NavNode node;
  node.orientation = 1;
  node.is_stop = 1;
  node.owner = 99;
  FocusRecord record = row(node);
  record.previous.stops.push_back(stop(99));
  const auto answer = nav_move(record, {1, FocusPartWhole{}}, NavMove::Left, 0, true);
  ASSERT_TRUE(answer && answer->size() == 1);
  EXPECT_EQ((*answer)[0].id, 99u);
  record.previous.stops.pop_back();
  const auto without_owner = nav_move(record, {1, FocusPartWhole{}}, NavMove::Left, 0, true);
  ASSERT_TRUE(without_owner.has_value());
  EXPECT_TRUE(without_owner->empty());
}

TEST(FocusNav, ChainsOfNodesAreReadAtMostEightDeep) {
  // Nine nested nodes where only the outermost takes Left: no answer.
  FocusRecord nested;
  for (std::uint64_t n = 1; n <= 9; ++n) {
    NavNode node;
    node.id = n;
    node.parent = n == 9 ? 0 : n + 1;
    node.orientation = n == 9 ? 1 : 2;
    nested.now.nav_index[n] = node;
  }
  FocusStop deep = stop(500);
  deep.node = 1;
  focus_stop_register(nested, deep);
  focus_pass_rotate(nested);
  EXPECT_FALSE(nav_move(nested, {500, FocusPartWhole{}}, NavMove::Left, 0, true).has_value());

  // A cycle of two nodes neither of which takes the move ends too.
  FocusRecord cyclic;
  NavNode a;
  a.id = 1;
  a.parent = 2;
  a.orientation = 2;
  NavNode b = a;
  b.id = 2;
  b.parent = 1;
  cyclic.now.nav_index[1] = a;
  cyclic.now.nav_index[2] = b;
  FocusStop inside = stop(600);
  inside.node = 1;
  focus_stop_register(cyclic, inside);
  focus_pass_rotate(cyclic);
  EXPECT_FALSE(nav_move(cyclic, {600, FocusPartWhole{}}, NavMove::Left, 0, true).has_value());
  EXPECT_EQ(nav_node_focus_stop(cyclic, a)->id, 600u);
  (void)tab_candidates(cyclic, 0, false);  // the outermost climb ends as well
}

TEST(FocusNav, AGroupMemberTakesArrowsAndEndsButNoPages) {
  FocusRecord record;
  record.now.groups.push_back(NavGroup{{10, 20, 30}, 5, 0});
  focus_stop_register(record, stop(5));
  focus_pass_rotate(record);
  const auto node = nav_node_lookup(record, 20);
  ASSERT_TRUE(node.has_value());
  EXPECT_EQ(node->home_end, 1);
  EXPECT_EQ(node->orientation, 0);
  EXPECT_FALSE(node->page_size.has_value());
  EXPECT_EQ(node->owner, 5u);
  EXPECT_FALSE(nav_node_lookup(record, 25).has_value());
}

}  // namespace
