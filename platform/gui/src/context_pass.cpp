#include <algorithm>
#include <cmath>

#include "context_state.hpp"
#include "tessaphon/gui/context.hpp"

namespace tessaphon::gui {

namespace {

using Clock = std::chrono::steady_clock;

bool contains(const Rect& r, Vec2 p) {
  return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y;
}

// The last registered (topmost) enabled widget under the pointer for each sense.
HitIds hit_test(const std::vector<WidgetRect>& widgets, std::optional<Vec2> pointer) {
  HitIds hit;
  if (!pointer) return hit;
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
    if (!it->enabled || !contains(it->interact_rect, *pointer)) continue;
    if (hit.click == 0 && it->sense.click) hit.click = it->id.value;
    if (hit.drag == 0 && it->sense.drag) hit.drag = it->id.value;
  }
  return hit;
}

// The window's layers bottom to top: by order, then as the layer order lists them, then (for
// layers no area registered) by id.
std::vector<PaintedLayer> take_layers(const Context::State& s, ViewportState& vp) {
  std::vector<PaintedLayer> layers;
  const auto rank = [&s](const LayerId& layer) {
    const auto found = std::find(s.layer_order.begin(), s.layer_order.end(), layer);
    return static_cast<std::size_t>(found - s.layer_order.begin());
  };
  for (auto& [layer, list] : vp.graphics) {
    const auto transform = s.layer_transforms.find(layer);
    layers.push_back({layer,
                      transform == s.layer_transforms.end() ? LayerTransform{} : transform->second,
                      list.shapes()});
  }
  std::stable_sort(layers.begin(), layers.end(), [&](const PaintedLayer& a, const PaintedLayer& b) {
    if (a.layer.order != b.layer.order) return a.layer.order < b.layer.order;
    return rank(a.layer) < rank(b.layer);
  });
  vp.graphics.clear();
  return layers;
}

ViewportOutput take_output(const Context::State& s, ViewportId id, ViewportState& vp,
                           Clock::time_point now) {
  ViewportOutput out;
  out.layers = take_layers(s, vp);
  out.pixels_per_point = vp.input.pixels_per_point;
  out.parent = id == kRootViewport ? kRootViewport : vp.parent;
  out.kind = id == kRootViewport ? ViewportClass::Root : vp.kind;
  out.builder = vp.builder;
  out.commands = std::exchange(vp.commands, {});
  if (vp.repaint_at) {
    out.repaint_delay =
        *vp.repaint_at <= now ? 0.0 : std::chrono::duration<double>(*vp.repaint_at - now).count();
  }
  vp.repaint_at.reset();
  out.repaint_causes = std::exchange(vp.repaint_causes, {});
  return out;
}

// Fonts given since the last root pass take over now; their faces are opened outside the lock.
void install_pending_fonts(Context::State& s) {
  std::optional<std::pair<FontDefinitions, FontHooks>> pending;
  {
    std::lock_guard lock(s.mutex);
    if (!s.viewport_stack.empty() || !s.pending_fonts) return;
    pending = std::exchange(s.pending_fonts, std::nullopt);
  }
  auto fonts = std::make_shared<Fonts>(std::move(pending->first), std::move(pending->second));
  std::lock_guard lock(s.mutex);
  s.fonts = std::move(fonts);
}

// The glyphs drawn in the frame go to the atlas texture; galleys nobody asked for are dropped.
void finish_fonts(Context::State& s) {
  std::shared_ptr<Fonts> fonts;
  {
    std::shared_lock lock(s.mutex);
    fonts = s.fonts;
  }
  if (!fonts) return;
  if (auto delta = fonts->take_atlas_delta()) s.textures->set(kFontTexture, std::move(*delta));
  fonts->end_frame();
}

std::vector<std::shared_ptr<PluginHolder>> copy_plugins(Context::State& s) {
  std::shared_lock lock(s.mutex);
  return s.plugins;
}

template <typename F>
void for_each_plugin(const std::vector<std::shared_ptr<PluginHolder>>& plugins, F&& f) {
  for (const auto& holder : plugins) {
    std::lock_guard lock(holder->mutex);
    f(*holder->plugin);
  }
}

}  // namespace

FullOutput Context::run(RawInput input, const UiCallback& ui) {
  State& s = *state_;
  const auto plugins = copy_plugins(s);
  for_each_plugin(plugins, [&](Plugin& p) { p.input(*this, input); });

  const ViewportId id = input.viewport_id;
  install_pending_fonts(s);
  bool nested = false;
  // Reruns begin with the consumable events as the pass received them.
  std::vector<DiscardRequest> outer_discards;
  bool outer_discard_asked = false;
  std::uint32_t outer_runs = 0;
  {
    std::lock_guard lock(s.mutex);
    nested = !s.viewport_stack.empty();
    outer_discards = std::exchange(s.discard_requests, {});
    outer_discard_asked = std::exchange(s.discard_asked, false);
    outer_runs = std::exchange(s.runs_in_frame, 0);
    if (!nested) {
      for (auto& [vid, vp] : s.viewports) vp.used = vid == kRootViewport;
      s.visible_layers.clear();
    }
    ViewportState& vp = s.viewport(id);
    vp.used = true;
    const ViewportInfo info = input.viewport();
    const float ppp = std::max(info.native_pixels_per_point.value_or(1.0f) * s.zoom_factor, 0.01f);
    vp.input = next_input_state(std::move(vp.input), input, ppp);
    vp.hit = hit_test(vp.last_widgets, vp.input.pointer.latest_pos);
    s.viewport_stack.push_back(id);
    s.running = &vp;
    s.inputs.push_back(std::move(input));
  }

  for (;;) {
    {
      std::lock_guard lock(s.mutex);
      ++s.pass_nr;
      ++s.runs_in_frame;
      s.discard_asked = false;
      s.discard_requests.clear();
      ViewportState& vp = s.viewport(id);
      ++vp.passes;
      vp.widgets.clear();
      vp.graphics.clear();
      if (!nested) s.platform_output = {};
      vp.focus.changed = false;
      vp.input.events = vp.input.raw_events;
    }
    for_each_plugin(plugins, [&](Plugin& p) { p.begin_pass(*this); });
    if (ui) ui(*this);
    for_each_plugin(plugins, [&](Plugin& p) { p.end_pass(*this); });
    std::lock_guard lock(s.mutex);
    if (!s.discard_asked) break;
  }

  FullOutput out;
  {
    std::lock_guard lock(s.mutex);
    const auto now = Clock::now();
    ViewportState& vp = s.viewport(id);
    vp.last_widgets = std::exchange(vp.widgets, {});
    out.ime = vp.ime;
    out.discard_requests = std::exchange(s.discard_requests, outer_discards);
    out.runs = std::exchange(s.runs_in_frame, outer_runs);
    s.discard_asked = outer_discard_asked;
    if (!nested) out.platform_output = std::exchange(s.platform_output, {});
    if (nested) {
      ViewportOutput own = take_output(s, id, vp, now);
      s.nested_outputs[id] = own;
      out.viewports.emplace(id, std::move(own));
    } else {
      // Windows that no pass showed this frame are gone with their state.
      s.running = nullptr;
      std::erase_if(s.viewports, [](const auto& entry) { return !entry.second.used; });
      for (auto& [vid, state] : s.viewports) {
        auto found = s.nested_outputs.find(vid);
        if (found != s.nested_outputs.end()) {
          ViewportOutput joined = std::move(found->second);
          ViewportOutput late = take_output(s, vid, state, now);
          joined.commands.insert(joined.commands.end(), late.commands.begin(),
                                 late.commands.end());
          if (late.repaint_delay)
            joined.repaint_delay = std::min(joined.repaint_delay.value_or(*late.repaint_delay),
                                            *late.repaint_delay);
          joined.repaint_causes.insert(joined.repaint_causes.end(), late.repaint_causes.begin(),
                                       late.repaint_causes.end());
          if (!late.layers.empty()) joined.layers = std::move(late.layers);
          out.viewports.emplace(vid, std::move(joined));
        } else {
          out.viewports.emplace(vid, take_output(s, vid, state, now));
        }
      }
      s.nested_outputs.clear();
      ++s.frame_nr;
    }
    s.viewport_stack.pop_back();
    s.running = s.viewport_stack.empty() ? nullptr : &s.viewport(s.viewport_stack.back());
    if (!nested) s.root_input = std::move(s.inputs.back());
    s.inputs.pop_back();
  }
  if (!nested) {
    finish_fonts(s);
    out.textures_delta = s.textures->take_delta();
  }
  for_each_plugin(plugins, [&](Plugin& p) { p.output(*this, out); });
  return out;
}

std::uint64_t Context::frame_nr() const {
  std::shared_lock lock(state_->mutex);
  return state_->frame_nr;
}

std::uint64_t Context::pass_nr() const {
  std::shared_lock lock(state_->mutex);
  return state_->pass_nr;
}

std::uint64_t Context::viewport_pass_nr(ViewportId id) const {
  std::shared_lock lock(state_->mutex);
  const auto found = state_->viewports.find(id);
  return found == state_->viewports.end() ? 0 : found->second.passes;
}

std::uint32_t Context::pass_limit() const {
  std::shared_lock lock(state_->mutex);
  return state_->pass_limit;
}

void Context::set_pass_limit(std::uint32_t limit) {
  std::lock_guard lock(state_->mutex);
  state_->pass_limit = std::max<std::uint32_t>(limit, 1);
}

bool Context::request_discard(std::string reason, std::source_location where) {
  std::lock_guard lock(state_->mutex);
  State& s = *state_;
  s.discard_requests.push_back(
      {std::move(reason), where.file_name(), static_cast<std::uint32_t>(where.line())});
  // Outside a pass there is nothing to discard.
  const bool granted = !s.viewport_stack.empty() && s.runs_in_frame < s.pass_limit;
  if (granted) s.discard_asked = true;
  return granted;
}

bool Context::will_discard() const {
  std::shared_lock lock(state_->mutex);
  return state_->discard_asked;
}

ViewportId Context::viewport_id() const {
  std::shared_lock lock(state_->mutex);
  return state_->current();
}

ViewportId Context::parent_viewport_id() const {
  std::lock_guard lock(state_->mutex);
  const ViewportId id = state_->current();
  return id == kRootViewport ? kRootViewport : state_->viewport(id).parent;
}

std::vector<ViewportId> Context::viewport_ids() const {
  std::shared_lock lock(state_->mutex);
  std::vector<ViewportId> ids;
  for (const auto& [id, vp] : state_->viewports) ids.push_back(id);
  return ids;
}

void Context::set_immediate_viewport_runner(ImmediateViewportRunner runner) {
  std::lock_guard lock(state_->mutex);
  state_->immediate_runner = std::move(runner);
}

bool Context::has_native_viewports() const {
  std::shared_lock lock(state_->mutex);
  return static_cast<bool>(state_->immediate_runner);
}

std::pair<ViewportId, ViewportId> Context::immediate_viewport_register(ViewportId id,
                                                                      ViewportBuilder builder) {
  std::lock_guard lock(state_->mutex);
  const ViewportId parent = state_->current();
  ViewportState& vp = state_->viewport(id);
  vp.parent = parent;
  vp.kind = ViewportClass::Immediate;
  vp.builder = std::move(builder);
  vp.used = true;
  return {id, parent};
}

void Context::show_viewport_immediate(ViewportId id, ViewportBuilder builder,
                                      const UiCallback& content) {
  ImmediateViewportRunner runner;
  {
    std::shared_lock lock(state_->mutex);
    runner = state_->immediate_runner;
  }
  if (!runner || id == kRootViewport) {
    // No native windows: the content is drawn inside the current window's pass.
    {
      std::lock_guard lock(state_->mutex);
      ViewportState& vp = state_->viewport(id);
      vp.parent = state_->current();
      vp.kind = ViewportClass::Embedded;
      vp.builder = std::move(builder);
      vp.used = true;
    }
    if (content) content(*this);
    return;
  }
  const ViewportBuilder kept = builder;
  immediate_viewport_register(id, std::move(builder));
  runner(*this, id, kept, content);
}

}  // namespace tessaphon::gui
