#include "tessaphon/ui_contract/collection_stack.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using namespace tessaphon;
using Texts = std::vector<std::string>;

// The closed list's texts; none when nothing was open.
std::optional<Texts> close_texts(gui::Context& ctx) {
  std::optional<ui_contract::CollectionList> list = ui_contract::close_collection(ctx);
  if (!list) return std::nullopt;
  Texts out;
  for (const auto& item : *list) out.push_back(std::any_cast<std::string>(item));
  return out;
}

bool collect(gui::Context& ctx, const char* text) { return ui_contract::collect_item(ctx, std::string(text)); }

TEST(CollectionStack, ItemsGoToTheTopListAndListsCloseInReverseOrder) {
  gui::Context ctx;
  EXPECT_EQ(close_texts(ctx), std::nullopt);
  EXPECT_FALSE(collect(ctx, "nowhere"));

  ui_contract::open_collection(ctx);
  EXPECT_TRUE(collect(ctx, "outer 1"));
  ui_contract::open_collection(ctx);
  ui_contract::open_collection(ctx);
  EXPECT_EQ(close_texts(ctx), Texts{});
  EXPECT_TRUE(collect(ctx, "middle"));
  EXPECT_EQ(close_texts(ctx), Texts{"middle"});
  EXPECT_TRUE(collect(ctx, "outer 2"));
  EXPECT_EQ(close_texts(ctx), (Texts{"outer 1", "outer 2"}));

  EXPECT_EQ(close_texts(ctx), std::nullopt);
  EXPECT_FALSE(collect(ctx, "nowhere"));
  // Nothing is kept once every list is closed.
  EXPECT_EQ(ctx.with_data_store([](gui::DataStore& store) { return store.size(); }), 0u);
}

TEST(CollectionStack, EachThreadHasAStackOfItsOwn) {
  gui::Context ctx;
  ui_contract::open_collection(ctx);
  ASSERT_TRUE(collect(ctx, "main"));

  std::optional<Texts> other_closed_before;
  bool other_collected_before = true;
  std::optional<Texts> other_list;
  std::thread other([&] {
    other_closed_before = close_texts(ctx);
    other_collected_before = collect(ctx, "lost");
    ui_contract::open_collection(ctx);
    collect(ctx, "other");
    other_list = close_texts(ctx);
  });
  other.join();

  EXPECT_EQ(other_closed_before, std::nullopt);
  EXPECT_FALSE(other_collected_before);
  EXPECT_EQ(other_list, Texts{"other"});
  EXPECT_EQ(close_texts(ctx), Texts{"main"});
}

}  // namespace
