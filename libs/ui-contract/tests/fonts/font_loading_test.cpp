#include <gtest/gtest.h>

#include "tessaphon/ui_contract/fonts/font_loading.hpp"

namespace {

using namespace tessaphon;
using namespace tessaphon::ui_contract;

// A loader whose loads end and whose clock moves only when the test says.
struct FakeLoader final : FontLoader {
  double clock = 100.0;
  std::vector<std::pair<FontKey, std::function<void(FontLoadResult)>>> loads;
  std::vector<std::pair<double, std::function<void()>>> timers;
  void load(const FontKey& key, std::function<void(FontLoadResult)> done) override {
    loads.emplace_back(key, std::move(done));
  }
  double now() override { return clock; }
  void after(double seconds, std::function<void()> task) override {
    timers.emplace_back(clock + seconds, std::move(task));
  }
  void finish(std::size_t i, FontLoadResult result) { loads.at(i).second(std::move(result)); }
};

const FontKey kNoto{"Noto Sans CJK", "regular"};

// Two stacks wait for the same catalogue face.
FontSetup waiting_setup() {
  FontSetup setup;
  setup.requests.push_back({kNoto.first, kNoto.second, {"Hani"}, 0, "catalogue"});
  const std::string name = kNoto.first + " " + kNoto.second;
  setup.definitions.font_data["Base"] =
      std::make_shared<const gui::FontData>(gui::FontData{std::make_shared<const std::vector<std::uint8_t>>(1, 1), 0, {}, {}});
  setup.definitions.families[gui::FontFamily::proportional()] = {"Base", name};
  setup.definitions.families[gui::FontFamily::named("bold")] = {name};
  return setup;
}

struct LoadingWorld {
  gui::Context ctx;
  std::shared_ptr<FakeLoader> loader = std::make_shared<FakeLoader>();
  std::shared_ptr<FontSlot> slot = std::make_shared<FontSlot>();
  int repaints = 0;
  std::shared_ptr<FontLoaderState> state =
      context_font_state(ctx, loader, slot, [this] { ++repaints; });
  std::vector<std::string> family(const gui::FontFamily& f) {
    std::shared_lock lock(slot->lock);
    const auto it = slot->definitions.families.find(f);
    return it == slot->definitions.families.end() ? std::vector<std::string>{} : it->second;
  }
};

TEST(FontLoading, AKeyIsLoadedOnceAndTheFaceJoinsEveryWaitingStack) {
  LoadingWorld w;
  EXPECT_EQ(context_font_state(w.ctx, nullptr, nullptr, {}), w.state);
  font_setup_apply(waiting_setup(), *w.slot, w.state);
  font_setup_apply(waiting_setup(), *w.slot, w.state);
  ASSERT_EQ(w.loader->loads.size(), 1u);
  EXPECT_EQ(w.family(gui::FontFamily::proportional()), (std::vector<std::string>{"Base"}));

  w.loader->finish(0, std::vector<std::uint8_t>{1, 2, 3});
  const std::string name = kNoto.first + " " + kNoto.second;
  EXPECT_EQ(w.family(gui::FontFamily::proportional()), (std::vector<std::string>{"Base", name}));
  EXPECT_EQ(w.family(gui::FontFamily::named("bold")), (std::vector<std::string>{name}));
  EXPECT_EQ(w.repaints, 1);
  // A later setup takes the loaded face at once and asks for nothing.
  font_setup_apply(waiting_setup(), *w.slot, w.state);
  EXPECT_EQ(w.loader->loads.size(), 1u);
}

TEST(FontLoading, AFailedKeyIsNotAskedForAgainBeforeItsRetryTime) {
  LoadingWorld w;
  font_setup_apply(waiting_setup(), *w.slot, w.state);
  w.loader->finish(0, std::unexpected(std::string("no such file")));
  ASSERT_EQ(w.loader->timers.size(), 1u);
  EXPECT_DOUBLE_EQ(w.loader->timers[0].first, 102.0);
  // Every layout before the retry time leaves the loader alone, however it asks.
  w.loader->clock = 101.5;
  font_setup_apply(waiting_setup(), *w.slot, w.state);
  font_load_request(w.state, kNoto);
  EXPECT_EQ(w.loader->loads.size(), 1u);
  w.loader->clock = 102.0;
  w.loader->timers[0].second();  // the retry asks for a pass
  font_setup_apply(waiting_setup(), *w.slot, w.state);
  ASSERT_EQ(w.loader->loads.size(), 2u);
  w.loader->finish(1, std::unexpected(std::string("still missing")));
  EXPECT_DOUBLE_EQ(w.loader->timers.back().first, 106.0);  // the second failure waits 4 s

  // A success clears the failures; a later failure starts again at 2 s.
  w.loader->clock = 106.0;
  font_load_request(w.state, kNoto);
  w.loader->finish(2, std::vector<std::uint8_t>{9});
  EXPECT_FALSE(w.state->failures.contains(kNoto));
  w.state->loaded.clear();
  font_load_request(w.state, kNoto);
  w.loader->finish(3, std::unexpected(std::string("gone")));
  EXPECT_DOUBLE_EQ(w.state->failures.at(kNoto).next_attempt, 108.0);
}

TEST(FontLoading, RetryDelaysDoubleFromTwoSecondsUpToTenMinutes) {
  const std::pair<std::uint32_t, double> cases[] = {{1, 2}, {2, 4}, {9, 512}, {10, 600}, {40, 600}};
  for (const auto& [attempts, seconds] : cases) EXPECT_DOUBLE_EQ(font_retry_delay(attempts), seconds) << attempts;
}

TEST(FontLoading, AStateWithoutItsOwnReferenceRecordsTheRequestAndStartsNothing) {
  auto loader = std::make_shared<FakeLoader>();
  auto state = std::make_shared<FontLoaderState>();
  state->loader = loader;
  font_load_request(state, kNoto);
  EXPECT_TRUE(state->requested.contains(kNoto));
  EXPECT_TRUE(loader->loads.empty());
}

TEST(FontLoading, ACompletionAfterTheStateIsGoneChangesOnlyTheState) {
  LoadingWorld w;
  font_setup_apply(waiting_setup(), *w.slot, w.state);
  auto done = std::move(w.loader->loads[0].second);
  const std::uint64_t installs = w.slot->installs;
  w.state->self.reset();
  done(std::vector<std::uint8_t>{1});
  EXPECT_EQ(w.slot->installs, installs);
  EXPECT_TRUE(w.state->loaded.contains(kNoto));
}

}  // namespace
