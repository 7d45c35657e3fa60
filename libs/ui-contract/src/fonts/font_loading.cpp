// Loading catalogue faces on demand, merging them into the waiting stacks and retrying failures.
#include "tessaphon/ui_contract/fonts/font_loading.hpp"

#include <algorithm>
#include <cmath>

#include "tessaphon/ui_contract/runtime/pass_state.hpp"

namespace tessaphon::ui_contract {

double font_retry_delay(std::uint32_t attempts) {
  const std::uint32_t doublings = std::min<std::uint32_t>(attempts == 0 ? 0 : attempts - 1, 16);
  return std::min(2.0 * std::ldexp(1.0, static_cast<int>(doublings)), 600.0);
}

std::shared_ptr<FontLoaderState> context_font_state(gui::Context& ctx, std::shared_ptr<FontLoader> loader,
                                                    std::shared_ptr<FontSlot> slot,
                                                    std::function<void()> repaint) {
  using Held = std::shared_ptr<FontLoaderState>;
  if (auto held = ctx.data_get<Held>(service_key()); held && *held) return *held;
  auto state = std::make_shared<FontLoaderState>();
  state->self = state;
  state->loader = std::move(loader);
  state->slot = std::move(slot);
  state->repaint = std::move(repaint);
  ctx.data_insert(service_key(), state);
  return state;
}

void font_setup_merge_face(FontSetup& setup, const FontKey& key, const gui::FontBytes& bytes) {
  for (const LoadRequest& request : setup.requests)
    if (request.family == key.first && request.style == key.second)
      setup.definitions.font_data[request.family + " " + request.style] =
          std::make_shared<const gui::FontData>(gui::FontData{bytes, request.index, {}, {}});
}

void font_setup_apply(const FontSetup& setup, FontSlot& slot, const std::shared_ptr<FontLoaderState>& state) {
  if (setup.requests.empty() || !state || !state->loader) {
    font_setup_commit(setup, slot);
    return;
  }
  std::vector<FontKey> wanted;
  FontSetup clone = setup;
  {
    std::lock_guard guard(state->lock);
    const double now = state->loader->now();
    for (const auto& [key, bytes] : state->loaded) font_setup_merge_face(clone, key, bytes);
    for (const LoadRequest& request : clone.requests) {
      FontKey key{request.family, request.style};
      if (state->loaded.contains(key)) continue;
      if (const auto failed = state->failures.find(key);
          failed != state->failures.end() && failed->second.next_attempt > now)
        continue;
      if (std::ranges::find(wanted, key) == wanted.end()) wanted.push_back(std::move(key));
    }
    state->setup = clone;
  }
  font_setup_commit(clone, slot);
  for (const FontKey& key : wanted) font_load_request(state, key);
}

void font_load_request(const std::shared_ptr<FontLoaderState>& state, const FontKey& key) {
  {
    std::lock_guard guard(state->lock);
    // A key waiting out a failure is not asked for before its time, whoever asks.
    if (const auto failed = state->failures.find(key);
        failed != state->failures.end() && state->loader && failed->second.next_attempt > state->loader->now())
      return;
    if (!state->requested.insert(key).second) return;
  }
  std::shared_ptr<FontLoaderState> strong = state->self.lock();
  if (!strong || !strong->loader) return;
  strong->loader->load(key, [strong, key](FontLoadResult result) {
    font_load_finished(strong, key, std::move(result));
  });
}

void font_load_finished(const std::shared_ptr<FontLoaderState>& state, const FontKey& key, FontLoadResult result) {
  std::optional<FontSetup> to_commit;
  double delay = 0.0;
  {
    std::lock_guard guard(state->lock);
    state->requested.erase(key);
    if (!result) {
      FontFailure& failure = state->failures[key];
      failure.attempts = failure.attempts == UINT32_MAX ? UINT32_MAX : failure.attempts + 1;
      delay = font_retry_delay(failure.attempts);
      failure.next_attempt = state->loader->now() + delay;
    } else {
      state->failures.erase(key);
      auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*result));
      state->loaded[key] = bytes;
      if (state->setup) {
        font_setup_merge_face(*state->setup, key, bytes);
        to_commit = state->setup;
      }
    }
  }
  const std::shared_ptr<FontLoaderState> alive = state->self.lock();
  if (to_commit && alive && alive->slot) font_setup_commit(*to_commit, *alive->slot);
  if (!result && alive) {
    std::weak_ptr<FontLoaderState> weak = state->self;
    state->loader->after(delay, [weak] {
      // The key is asked for again by the next setup that names it.
      if (const auto retry = weak.lock(); retry && retry->repaint) retry->repaint();
    });
  }
  if (alive && alive->repaint) alive->repaint();
}

}  // namespace tessaphon::ui_contract
