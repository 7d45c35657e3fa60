#include <gtest/gtest.h>

#include <algorithm>

#include "tessaphon/ui_contract/runtime/native_body.hpp"
#include "tessaphon/ui_contract/runtime/pass_state.hpp"

namespace {

using namespace tessaphon;
using namespace tessaphon::ui_contract;

constexpr gui::ViewportId kWindow{9};

gui::RawInput window_input(gui::ViewportInfo info) {
  gui::RawInput input;
  input.viewport_id = kWindow;
  input.viewports[kWindow] = info;
  return input;
}

TEST(ServiceKey, IsTheIdOfItsTextForTheWholeRun) {
  EXPECT_EQ(service_key(), gui::id_from_str("vantor_ui.service"));
  EXPECT_EQ(service_key(), service_key());
}

TEST(NativeBody, ACloseRequestIsHeldBackAndListedOnceForTheOwner) {
  gui::Context ctx;
  gui::ViewportInfo info;
  info.inner_rect = gui::Rect{{10, 20}, {110, 220}};
  info.outer_rect = gui::Rect{{5, 0}, {115, 225}};
  info.close_requested = true;
  NativeBodyInput input;
  input.window_id = 77;
  const gui::FullOutput out = ctx.run(window_input(info), [&](gui::Context& c) {
    native_body_content(c, input);
    native_body_content(c, input);
  });
  EXPECT_EQ(pass_state_of(ctx).close_list, (std::vector<std::uint64_t>{77}));
  const auto& commands = out.viewports.at(kWindow).commands;
  EXPECT_TRUE(std::ranges::any_of(commands, [](const gui::ViewportCommand& c) {
    return std::holds_alternative<gui::viewport_command::CancelClose>(c);
  }));
  // At the outer position, with the inner size.
  EXPECT_EQ(viewport_records(pass_state_of(ctx), kWindow).pointer.screen_rect,
            (gui::Rect{{5, 0}, {105, 200}}));
  EXPECT_TRUE(input.ran);
}

TEST(NativeBody, TheContentRunsWithItsOwnEnvironmentAndScopeExceptWhenSizing) {
  gui::Context ctx;
  gui::ViewportInfo info;
  info.inner_rect = gui::Rect{{0, 0}, {300, 200}};
  for (const bool sizing : {false, true}) {
    NativeBodyInput input;
    input.window_id = 5;
    input.env_key = 55;
    input.sizing_run = sizing;
    bool saw_env = false;
    std::size_t scopes_open = 0;
    input.content = [&](gui::Context& c, const gui::Rect& rect, const TextEnvRef& env) {
      ViewportRecords& r = viewport_records(pass_state_of(c), c.viewport_id());
      saw_env = env != nullptr && r.envs.at(55) == env;
      scopes_open = r.focus.scope_stack.size();
      return rect.size();
    };
    ctx.run(window_input(info), [&](gui::Context& c) {
      pass_state_begin(c);
      native_body_content(c, input);
    });
    EXPECT_TRUE(saw_env);
    EXPECT_EQ(scopes_open, sizing ? 0u : 1u);
    EXPECT_EQ(input.measured.has_value(), !sizing);
    // The environment recorded under the key before the body is put back (here: none).
    EXPECT_FALSE(viewport_records(pass_state_of(ctx), kWindow).envs.contains(55));
  }
}

}  // namespace
