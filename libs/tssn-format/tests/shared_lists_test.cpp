#include "tessaphon/tssn/shared_lists.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace tessaphon::tssn {
namespace {

struct Item {
  int id = 0;
  double level = 0.0;
  friend bool operator==(const Item&, const Item&) = default;
};

SharedItems<Item> items(std::initializer_list<int> ids) {
  SharedItems<Item> list;
  for (int id : ids) list.push_back(Item{id, 0.0});
  return list;
}

std::vector<int> ids_of(const SharedItems<Item>& list) {
  std::vector<int> ids;
  for (const Item& item : list) ids.push_back(item.id);
  return ids;
}

bool all_shared(const SharedItems<Item>& a, const SharedItems<Item>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a.shares(i, b, i)) return false;
  }
  return a.size() == b.size();
}

TEST(SharedItems, WritingAnElementOfACopyCopiesThatElementAlone) {
  const auto original = items({1, 2, 3});
  auto copy = original;
  EXPECT_TRUE(all_shared(original, copy));

  copy[1].level = 5.0;
  EXPECT_EQ(original[1].level, 0.0);
  EXPECT_TRUE(copy.shares(0, original, 0));
  EXPECT_FALSE(copy.shares(1, original, 1));
  EXPECT_TRUE(copy.shares(2, original, 2));

  // Written again while private: in place.
  const Item* before = &std::as_const(copy)[1];
  copy[1].level = 6.0;
  EXPECT_EQ(&std::as_const(copy)[1], before);
}

TEST(SharedItems, ReadsAndWritesThroughIteratorsTouchOnlyWhatTheyReach) {
  const auto original = items({1, 2, 3, 4});
  auto copy = original;
  for (const Item& item : std::as_const(copy)) EXPECT_GT(item.id, 0);
  EXPECT_TRUE(all_shared(original, copy));

  auto it =
      std::find_if(copy.begin() + 2, copy.end(), [](const Item& item) { return item.id == 3; });
  it->level = 1.0;
  EXPECT_TRUE(copy.shares(0, original, 0));
  EXPECT_TRUE(copy.shares(1, original, 1));  // never reached
  EXPECT_FALSE(copy.shares(2, original, 2));
  EXPECT_TRUE(copy.shares(3, original, 3));

  for (Item& item : copy) item.level = 2.0;
  for (std::size_t i = 0; i < copy.size(); ++i) EXPECT_FALSE(copy.shares(i, original, i));
  for (const Item& item : original) EXPECT_LE(item.level, 0.0);
}

TEST(SharedItems, ReorderingAndRemovingMoveHoldersWithoutCopies) {
  const auto original = items({3, 1, 4, 2});
  auto copy = original;
  EXPECT_EQ(copy.erase_if([](const Item& item) { return item.id == 4; }), 1u);
  copy.stable_sort([](const Item& a, const Item& b) { return a.id < b.id; });
  EXPECT_EQ(ids_of(copy), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ids_of(original), (std::vector<int>{3, 1, 4, 2}));
  EXPECT_TRUE(copy.shares(0, original, 1));
  EXPECT_TRUE(copy.shares(1, original, 3));
  EXPECT_TRUE(copy.shares(2, original, 0));

  copy.insert(copy.begin() + 1, Item{9, 0.0});
  copy.insert(copy.end(), {Item{7, 0.0}, Item{8, 0.0}});
  copy.erase(copy.begin());
  EXPECT_EQ(ids_of(copy), (std::vector<int>{9, 2, 3, 7, 8}));
}

TEST(SharedItems, EqualityLooksOnlyAtElementsTheListsDoNotShare) {
  auto a = items({1, 2});
  a[0].level = std::nan("");
  const auto b = a;
  EXPECT_EQ(a, b);  // the very same records
  auto c = items({1, 2});
  c[0].level = std::nan("");
  EXPECT_NE(a, c);  // equal-looking records that are not the same: compared, and NaN differs
  c[0].level = 0.0;
  a[0].level = 0.0;
  EXPECT_EQ(a, c);
  EXPECT_NE(a, items({1}));
}

TEST(SharedVector, ACopySharesTheArrayUntilOneSideWrites) {
  const SharedVector<int> original = {1, 2, 3};
  auto copy = original;
  EXPECT_EQ(copy.data(), original.data());
  EXPECT_EQ(copy, original);

  copy.push_back(4);
  EXPECT_NE(copy.data(), original.data());
  EXPECT_EQ(original.get(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(copy.get(), (std::vector<int>{1, 2, 3, 4}));

  const int* alone = copy.data();
  copy[0] = 10;  // private already: written in place
  EXPECT_EQ(copy.data(), alone);
}

TEST(SharedVector, PositionsTakenFromTheSharedArrayLandInThePrivateCopy) {
  const SharedVector<int> original = {10, 20, 30, 40};
  auto copy = original;
  const auto& shared = std::as_const(copy);
  copy.insert(std::lower_bound(shared.begin(), shared.end(), 25), 25);
  EXPECT_EQ(copy.get(), (std::vector<int>{10, 20, 25, 30, 40}));

  auto again = original;
  again.erase(std::as_const(again).begin() + 1, std::as_const(again).begin() + 3);
  EXPECT_EQ(again.get(), (std::vector<int>{10, 40}));
  EXPECT_EQ(original.get(), (std::vector<int>{10, 20, 30, 40}));
}

TEST(SharedVector, RemovingNothingKeepsTheArrayShared) {
  const SharedVector<int> original = {1, 2, 3};
  auto copy = original;
  EXPECT_EQ(erase_if(copy, [](int v) { return v > 5; }), 0u);
  EXPECT_EQ(copy.data(), original.data());
  EXPECT_EQ(erase_if(copy, [](int v) { return v == 2; }), 1u);
  EXPECT_EQ(copy.get(), (std::vector<int>{1, 3}));
  EXPECT_EQ(original.size(), 3u);

  copy.clear();
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(copy, SharedVector<int>{});
  EXPECT_EQ(copy.begin(), copy.end());
}

}  // namespace
}  // namespace tessaphon::tssn
