#include "tessaphon/ui_contract/key_intents.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tessaphon;
using ui_contract::KeyIntent;

TEST(KeyIntents, QueuedPressesAreTakenByTheirWindowAndThenCountAsConsumed) {
  gui::Context ctx;
  EXPECT_TRUE(ui_contract::key_intents_consumed(ctx));
  const gui::ViewportId other{3};
  const KeyIntent escape{keymap::Key::Escape, {}};
  const KeyIntent save{keymap::Key::S, keymap::Modifiers{.cmd = true}};
  ui_contract::queue_key_intent(ctx, gui::kRootViewport, escape);
  ui_contract::queue_key_intent(ctx, other, save);
  ui_contract::queue_key_intent(ctx, gui::kRootViewport, save);
  EXPECT_FALSE(ui_contract::key_intents_consumed(ctx));

  EXPECT_EQ(ui_contract::take_key_intents(ctx, gui::kRootViewport),
            (std::vector<KeyIntent>{escape, save}));
  EXPECT_FALSE(ui_contract::key_intents_consumed(ctx));
  EXPECT_EQ(ui_contract::take_key_intents(ctx, other), std::vector<KeyIntent>{save});
  EXPECT_TRUE(ui_contract::key_intents_consumed(ctx));
  EXPECT_TRUE(ui_contract::take_key_intents(ctx, other).empty());
}

TEST(KeyIntents, DroppedPressesNeverReachAPass) {
  gui::Context ctx;
  ui_contract::queue_key_intent(ctx, gui::kRootViewport, KeyIntent{keymap::Key::Enter, {}});
  ui_contract::drop_key_intents(ctx);
  EXPECT_TRUE(ui_contract::key_intents_consumed(ctx));
  EXPECT_TRUE(ui_contract::take_key_intents(ctx, gui::kRootViewport).empty());
}

TEST(KeyIntents, AQueuedPressAsksForAPassOfItsWindow) {
  gui::Context ctx;
  ui_contract::queue_key_intent(ctx, gui::kRootViewport, KeyIntent{keymap::Key::Tab, {}});
  const gui::FullOutput out = ctx.run(gui::RawInput{}, [](gui::Context&) {});
  EXPECT_EQ(out.viewports.at(gui::kRootViewport).repaint_delay, 0.0);
}

}  // namespace
