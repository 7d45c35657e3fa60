#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/data_store.hpp"
#include "tessaphon/gui/id.hpp"

namespace {

using namespace tessaphon::gui;

struct Hover {
  bool hovered = false;
  bool armed = false;
  friend bool operator==(const Hover&, const Hover&) = default;
};

TEST(DataStore, ReadsCopyTakesMoveAndAnAbsentIdReadsAsAbsent) {
  Context ctx;
  const Id id = id_with_str(id_from_str("panel"), "hover");
  EXPECT_EQ(ctx.data_get<Hover>(id), std::nullopt);
  EXPECT_EQ(ctx.with_data_store([](DataStore& s) { return s.size(); }), 0u);

  ctx.data_insert(id, Hover{true, false});
  EXPECT_EQ(ctx.data_get<Hover>(id), (Hover{true, false}));
  EXPECT_EQ(ctx.data_get<Hover>(id), (Hover{true, false}));
  EXPECT_EQ(ctx.data_take<Hover>(id), (Hover{true, false}));
  EXPECT_EQ(ctx.data_take<Hover>(id), std::nullopt);

  ctx.data_insert(id, Hover{true, false});
  ctx.data_insert(id, Hover{false, true});
  EXPECT_EQ(ctx.data_get<Hover>(id), (Hover{false, true}));
}

TEST(DataStore, AnotherTypeUnderTheSameIdIsSeparateAndAForeignTypeMeetingTheKeyIsDropped) {
  Context ctx;
  const Id id = id_from_str("edit");
  ctx.data_insert(id, std::string("kept"));
  EXPECT_EQ(ctx.data_get<Hover>(id), std::nullopt);
  EXPECT_EQ(ctx.data_get<std::string>(id), "kept");

  // An id chosen so that (other, Hover) folds onto the key of (id, string): the read finds the
  // string, reports absent and throws it away.
  const Id other{id.value ^ type_id_of<std::string>().low ^ type_id_of<Hover>().low};
  EXPECT_EQ(ctx.data_get<Hover>(other), std::nullopt);
  EXPECT_EQ(ctx.data_get<std::string>(id), std::nullopt);
}

TEST(DataStore, AShareHolderCountsOneMoreOnlyForTheCopyARead) {
  Context ctx;
  const Id id = id_from_str("cell_flags");
  auto flags = std::make_shared<int>(3);
  ctx.data_insert(id, flags);
  EXPECT_EQ(flags.use_count(), 2);
  {
    auto copy = ctx.data_get<std::shared_ptr<int>>(id);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(flags.use_count(), 3);
  }
  EXPECT_EQ(flags.use_count(), 2);
  ctx.data_insert(id, std::make_shared<int>(4));  // the replaced value is released
  EXPECT_EQ(flags.use_count(), 1);
}

TEST(DataStore, SeenSpansRunOnWhileTheIdIsSeenInFollowingPasses) {
  DataStore store;
  const Id id = id_from_str("row");
  struct Step {
    std::uint64_t now;
    bool first_seen;
    SeenSpan span;
  };
  const Step steps[] = {{5, true, {5, 5}},
                        {6, false, {5, 6}},
                        {6, false, {5, 6}},
                        {7, false, {5, 7}},
                        {9, false, {9, 9}},
                        {8, false, {9, 9}}};
  for (const Step& step : steps) {
    EXPECT_EQ(store.note_seen(id, step.now), step.first_seen) << step.now;
    EXPECT_EQ(store.seen_span(id), step.span) << step.now;
  }
  store.forget_seen(id);
  EXPECT_EQ(store.seen_span(id), std::nullopt);
  EXPECT_TRUE(store.note_seen(id, 10));

  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  const Id last = id_from_str("last");
  store.note_seen(last, kMax);
  EXPECT_FALSE(store.note_seen(last, kMax));
  EXPECT_EQ(store.seen_span(last), (SeenSpan{kMax, kMax}));
}

TEST(DataStore, ASeenSpanUnderAForeignTypeStartsAFreshRun) {
  DataStore store;
  const Id id = id_from_str("row");
  const Id other{id.value ^ type_id_of<SeenSpan>().low ^ type_id_of<int>().low};
  store.insert(other, 7);  // folds onto the seen span's key
  EXPECT_TRUE(store.note_seen(id, 3));
  EXPECT_EQ(store.seen_span(id), (SeenSpan{3, 3}));
}

TEST(DataStore, WritesFromManyThreadsAreNeverLost) {
  Context ctx;
  const Id id = id_from_str("counter");
  constexpr int kThreads = 4;
  constexpr int kEach = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        ctx.with_data_store([&](DataStore& store) {
          std::optional<DataElement> held = store.remove(DataStore::key_of(id, type_id_of<int>()));
          const int* n = held ? element_value<int>(*held) : nullptr;
          store.insert(id, (n != nullptr ? *n : 0) + 1);
        });
        (void)ctx.data_get<int>(id);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ctx.data_get<int>(id), kThreads * kEach);
}

TEST(Ids, FormsAndPartsGiveDistinctStableNonZeroIds) {
  const Id parent = id_from_str("window");
  EXPECT_EQ(id_with_str(parent, "columns"), id_with_str(parent, "columns"));
  EXPECT_NE(id_with_str(parent, "columns"), id_with_str(id_from_str("other"), "columns"));
  EXPECT_NE(id_with_str(parent, "ab").value, IdHasher().text("a").text("b").child_of(parent).value);
  EXPECT_NE(IdHasher().text("ab").text("c").id(), IdHasher().text("a").text("bc").id());
  EXPECT_NE(IdHasher().text("n").optional_number(std::nullopt).id(),
            IdHasher().text("n").optional_number(0).id());
  EXPECT_NE(IdHasher().text("n").number(1).number(2).id(),
            IdHasher().text("n").number(2).number(1).id());
  EXPECT_NE(id_from_str("").value, 0u);
  EXPECT_NE(id_combine(Id{0x1234}, 0).value, 0u);
}

}  // namespace
