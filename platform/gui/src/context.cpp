#include "tessaphon/gui/context.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "context_state.hpp"

namespace tessaphon::gui {

namespace {

using Clock = std::chrono::steady_clock;

RepaintCause cause_of(const std::source_location& where) {
  return RepaintCause{where.file_name(), static_cast<std::uint32_t>(where.line())};
}

}  // namespace

Context::Context() : state_(std::make_unique<State>()) {}
Context::~Context() = default;

void Context::lock_exclusive() const {
  state_->mutex.lock();
}

void Context::unlock_exclusive() const {
  state_->mutex.unlock();
}

DataStore& Context::data_store_locked() {
  return state_->data;
}

std::optional<DataElement> Context::data_remove(std::uint64_t key) {
  std::lock_guard lock(state_->mutex);
  return state_->data.remove(key);
}

bool Context::data_copy_trivial(std::uint64_t key, TypeId type, void* out,
                                void (*copy)(const std::any&, void*)) {
  std::lock_guard lock(state_->mutex);
  const DataElement* element = state_->data.find(key);
  if (element == nullptr || element->type != type) return false;
  copy(element->value, out);
  return true;
}

void Context::data_put(std::uint64_t key, DataElement element) {
  std::optional<DataElement> replaced;
  {
    std::lock_guard lock(state_->mutex);
    replaced = state_->data.put(key, std::move(element));
  }
  // `replaced` is destroyed here, after the lock: its destructor may be anybody's code.
}

bool Context::add_plugin(std::shared_ptr<Plugin> plugin) {
  if (!plugin) return false;
  auto holder = std::make_shared<PluginHolder>();
  holder->type = plugin->type_id();
  holder->plugin = std::move(plugin);
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& p : state_->plugins) {
      if (p->type == holder->type) return false;
    }
    state_->plugins.push_back(holder);
  }
  std::lock_guard plugin_lock(holder->mutex);
  holder->plugin->setup(*this);
  return true;
}

bool Context::has_plugin(TypeId type) const {
  std::shared_lock lock(state_->mutex);
  return std::ranges::any_of(state_->plugins, [type](const auto& p) { return p->type == type; });
}

std::shared_ptr<void> Context::find_plugin(TypeId type, Plugin*& plugin) const {
  std::shared_lock lock(state_->mutex);
  for (const auto& p : state_->plugins) {
    if (p->type == type) {
      plugin = p->plugin.get();
      return p;
    }
  }
  return nullptr;
}

void Context::lock_plugin(const std::shared_ptr<void>& holder) const {
  static_cast<PluginHolder*>(holder.get())->mutex.lock();
}

void Context::unlock_plugin(const std::shared_ptr<void>& holder) const {
  static_cast<PluginHolder*>(holder.get())->mutex.unlock();
}

void Context::plugin_type_mismatch(const Plugin* plugin) {
  std::fprintf(stderr, "the plug-in \"%.*s\" is registered under a type id that is not its own\n",
               static_cast<int>(plugin->name().size()), plugin->name().data());
  std::abort();
}

OperatingSystem Context::os() const {
  std::shared_lock lock(state_->mutex);
  return state_->os;
}

void Context::set_os(OperatingSystem os) {
  std::lock_guard lock(state_->mutex);
  state_->os = os;
}

float Context::zoom_factor() const {
  std::shared_lock lock(state_->mutex);
  return state_->zoom_factor;
}

void Context::set_zoom_factor(float zoom) {
  // A zoom that is not a positive finite number would turn every size into nonsense.
  if (!std::isfinite(zoom) || zoom <= 0.0f) return;
  std::lock_guard lock(state_->mutex);
  state_->zoom_factor = zoom;
}

void Context::set_zoom(float zoom) {
  std::vector<ViewportId> ids;
  {
    std::lock_guard lock(state_->mutex);
    // An exact comparison: a NaN always differs, and is then refused below.
    if (zoom == state_->zoom_factor) return;
    if (!std::isfinite(zoom) || zoom <= 0.0f) return;
    state_->zoom_factor = zoom;
    for (const auto& [id, vp] : state_->viewports) ids.push_back(id);
  }
  if (std::ranges::find(ids, kRootViewport) == ids.end()) ids.insert(ids.begin(), kRootViewport);
  for (ViewportId id : ids) request_repaint_of(id);
}

Style Context::style(bool dark) const {
  std::shared_lock lock(state_->mutex);
  return dark ? *state_->dark_style : *state_->light_style;
}

void Context::styles_set_flag(std::uint8_t flag) {
  std::lock_guard lock(state_->mutex);
  for (auto* style : {&state_->dark_style, &state_->light_style}) {
    if ((*style)->text_flag == flag) continue;
    auto own = std::make_shared<Style>(**style);  // copied on write: readers keep the old one
    own->text_flag = flag;
    *style = std::move(own);
  }
}

void Context::styles_set_pair(Vec2 pair) {
  std::lock_guard lock(state_->mutex);
  for (auto* style : {&state_->dark_style, &state_->light_style}) {
    auto own = std::make_shared<Style>(**style);
    own->interact_size = pair;
    *style = std::move(own);
  }
}

void Context::send_viewport_cmd(ViewportCommand command) {
  ViewportId id;
  {
    std::shared_lock lock(state_->mutex);
    id = state_->current();
  }
  send_viewport_cmd_to(id, std::move(command));
}

void Context::send_viewport_cmd_to(ViewportId id, ViewportCommand command) {
  {
    std::lock_guard lock(state_->mutex);
    state_->viewport(id).commands.push_back(std::move(command));
  }
  // A command sent from another thread is carried out after the pass it wakes.
  wake_line_request(*state_->wake_line, std::nullopt);
}

void Context::request_repaint(std::source_location where) {
  request_repaint_of(kRootViewport, where);
}

void Context::request_repaint_of(ViewportId id, std::source_location where) {
  {
    std::lock_guard lock(state_->mutex);
    ViewportState& vp = state_->viewport(id);
    vp.repaint_at = Clock::time_point::min();
    vp.repaint_causes.push_back(cause_of(where));
  }
  wake_line_request(*state_->wake_line, std::nullopt);
}

void Context::request_repaint_after(std::chrono::nanoseconds delay, std::source_location where) {
  request_repaint_after_of(kRootViewport, delay, where);
}

void Context::request_repaint_after_of(ViewportId id, std::chrono::nanoseconds delay,
                                       std::source_location where) {
  using namespace std::chrono_literals;
  // A day bounds the sum, so that an absurd delay cannot overflow the clock.
  delay = std::clamp<std::chrono::nanoseconds>(delay, 0ns, 24h);
  const auto at = Clock::now() + std::chrono::duration_cast<Clock::duration>(delay);
  {
    std::lock_guard lock(state_->mutex);
    ViewportState& vp = state_->viewport(id);
    if (!vp.repaint_at || at < *vp.repaint_at) vp.repaint_at = at;
    vp.repaint_causes.push_back(cause_of(where));
  }
  wake_line_request(*state_->wake_line, at);
}

Waker Context::waker() const {
  return Waker(state_->wake_line);
}

}  // namespace tessaphon::gui
