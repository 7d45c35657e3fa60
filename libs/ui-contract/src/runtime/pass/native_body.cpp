// The content body of a native window and the steps every body starts with.
#include "tessaphon/ui_contract/runtime/native_body.hpp"

#include <algorithm>

#include "tessaphon/ui_contract/runtime/pass_state.hpp"

namespace tessaphon::ui_contract {

void native_body_start(gui::Context& ctx, const NativeBodyInput& input) {
  const gui::ViewportInfo summary = ctx.viewport();
  PassState& state = pass_state_of(ctx);
  ViewportRecords& records = viewport_records(state, ctx.viewport_id());
  if (summary.inner_rect) {
    const gui::Vec2 size = summary.inner_rect->size();
    const gui::Vec2 at = summary.outer_rect ? summary.outer_rect->min : summary.inner_rect->min;
    records.pointer.screen_rect = gui::Rect{at, {at.x + size.x, at.y + size.y}};
  }
  if (summary.close_requested) {
    // The window's owner decides whether it closes; the desktop's close is held back.
    ctx.send_viewport_cmd(gui::viewport_command::CancelClose{});
    if (std::ranges::find(state.close_list, input.window_id) == state.close_list.end())
      state.close_list.push_back(input.window_id);
  }
}

void native_body_content(gui::Context& ctx, NativeBodyInput& input) {
  native_body_start(ctx, input);
  PassState& state = pass_state_of(ctx);
  ViewportRecords& records = viewport_records(state, ctx.viewport_id());
  const auto before = records.envs.find(input.env_key);
  const TextEnvRef previous = before == records.envs.end() ? nullptr : before->second;

  TextEnvRef env = records.current_env ? text_env_build(*records.current_env)
                                       : text_env_make_for_scale(ctx, {}, std::nullopt, ctx.pixels_per_point());
  if (records.current_env) env = text_env_rebase(*env, *records.current_env);
  records.envs[input.env_key] = env;

  const bool scoped = !input.sizing_run && input.opens_focus_scope;
  if (scoped) {
    FocusScope scope;
    scope.id = input.window_id;
    focus_scope_open(records.focus, scope);
  }
  const gui::ViewportInfo summary = ctx.viewport();
  const gui::Rect rect = summary.inner_rect.value_or(gui::Rect{});
  const gui::Vec2 size = input.content ? input.content(ctx, rect, env) : gui::Vec2{};
  // The content may have opened viewports of its own: look the records up again.
  ViewportRecords& after = viewport_records(pass_state_of(ctx), ctx.viewport_id());
  if (scoped) focus_scope_close(after.focus);
  if (!input.sizing_run) input.measured = size;
  if (previous) after.envs[input.env_key] = previous;
  else after.envs.erase(input.env_key);
  input.ran = true;
}

}  // namespace tessaphon::ui_contract
