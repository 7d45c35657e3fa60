#pragma once
// The UI context shared by every part of the UI: passes, windows (viewports) and their input,
// plug-ins, the per-id data store, focus, layers and repaint requests.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <source_location>
#include <span>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "tessaphon/gui/data_store.hpp"
#include "tessaphon/gui/fonts/fonts.hpp"
#include "tessaphon/gui/full_output.hpp"
#include "tessaphon/gui/input.hpp"
#include "tessaphon/gui/input_state.hpp"
#include "tessaphon/gui/paint_list.hpp"
#include "tessaphon/gui/plugin.hpp"
#include "tessaphon/gui/texture.hpp"
#include "tessaphon/gui/ui_records.hpp"
#include "tessaphon/gui/viewport_command.hpp"
#include "tessaphon/gui/waker.hpp"

namespace tessaphon::gui {

using UiCallback = std::function<void(Context&)>;

// Runs the content of an immediate viewport as a pass of its own window. The backend gives the
// window's input and calls `Context::run` with it and the content, exactly once.
using ImmediateViewportRunner =
    std::function<void(Context& ctx, ViewportId id, const ViewportBuilder& builder,
                       const UiCallback& content)>;

// Every member may be called from any thread; the pass members belong to the thread that runs
// the passes. Each member takes the context's lock once and releases it before it returns, and
// no hook or callback ever runs while the lock is held.
class Context {
 public:
  Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context();

  // --- Passes -----------------------------------------------------------------------------
  // One pass of the window `input.viewport_id`: plug-in input hooks, then the pass with its
  // begin and end hooks around `ui`, rerun while a discard is granted, then the output hooks.
  // Called from inside a pass, it runs a nested pass of another window (an immediate
  // viewport), whose window output joins the outer pass's.
  FullOutput run(RawInput input, const UiCallback& ui);
  // Root passes begun before the current one: 0 during the first.
  std::uint64_t frame_nr() const;
  // Passes of any window begun so far, reruns included.
  std::uint64_t pass_nr() const;
  // Passes begun of this window; 0 when the context holds nothing of it.
  std::uint64_t viewport_pass_nr(ViewportId id) const;
  // Runs of a pass in one frame; a discard asked for in the last of them is refused. At least 1.
  std::uint32_t pass_limit() const;
  void set_pass_limit(std::uint32_t limit);
  // Asks to throw this run's output away and run the pass again. True when granted.
  bool request_discard(std::string reason,
                       std::source_location where = std::source_location::current());
  // A discard was granted in this run: its output will be thrown away.
  bool will_discard() const;
  // The window whose pass runs now (the main window outside a pass), and its parent.
  ViewportId viewport_id() const;
  ViewportId parent_viewport_id() const;
  // Windows the context holds state for, in id order.
  std::vector<ViewportId> viewport_ids() const;

  // --- Immediate viewports ------------------------------------------------------------------
  // Set by a backend with native windows; without it immediate viewports are embedded.
  void set_immediate_viewport_runner(ImmediateViewportRunner runner);
  bool has_native_viewports() const;
  // Records (id, parent), takes the builder and marks the window used in this pass.
  std::pair<ViewportId, ViewportId> immediate_viewport_register(ViewportId id,
                                                                ViewportBuilder builder);
  // Shows `content` in its own window (or, without native windows, inside the current one); the
  // window stays while a pass of its parent shows it.
  void show_viewport_immediate(ViewportId id, ViewportBuilder builder, const UiCallback& content);

  // --- Time, scale and the current window's input -----------------------------------------
  double time() const;
  // The current pass's input after the plug-in and application hooks. Belongs to the pass.
  const RawInput& input() const;
  ViewportInfo viewport() const;
  // A copy of a window's input state; made empty when missing.
  InputState input_state(ViewportId id) const;
  float pixels_per_point() const;
  std::uint32_t max_texture_side() const;
  std::optional<Vec2> pointer_pos() const;
  std::optional<Vec2> press_origin_if_primary_pressed() const;
  std::optional<Vec2> press_origin_if_down() const;
  bool any_button_down() const;
  bool clicked(PointerButton button) const;
  bool double_clicked(PointerButton button) const;
  // A pointer move or button arrived in this pass.
  bool pointer_activity() const;
  HitIds hit_ids() const;
  std::optional<WidgetRect> widget_rect(Id id) const;
  // The modifiers of the pass's first primary press exactly at `point`, else the current ones.
  Modifiers press_modifiers_at(Vec2 point) const;
  // Primary shortcut modifier, ctrl, alt, shift. `ctrl_is_primary`: the primary is Ctrl (or
  // Command) and the ctrl byte is 0; otherwise the primary is the Apple Command (or Command).
  std::array<std::uint8_t, 4> edit_modifiers(bool ctrl_is_primary) const;
  bool key_pressed(Key key) const;
  bool key_down(Key key) const;
  Modifiers modifiers() const;

  // --- The consumable events --------------------------------------------------------------
  // Removes every plain Tab press of the window; 1 when the first was forward, 0 backward
  // (Shift), 2 when there was none.
  std::uint8_t take_tab(ViewportId id);
  // Cuts the first text event holding one of `characters` before that character (removing it
  // when nothing is left). True when an event changed.
  bool cut_text_at(ViewportId id, std::span<const char32_t> characters);
  bool vertical_key_pressed() const;
  // Left or Right pressed with no modifier held.
  bool horizontal_arrow_pressed() const;
  bool enter_pressed() const;

  // --- Edits for input injected into a window's pass ----------------------------------------
  // The current window's events from `index` on start with `injected` (key repeat aside).
  bool injected_events_present(std::span<const Event> injected, std::size_t index) const;
  // Removes that run from the window's events, keeping later ones. True when it was there.
  bool drain_injected_events(ViewportId id, std::span<const Event> injected, std::size_t index);
  void replace_keys_down(ViewportId id, std::set<Key> keys);
  void reset_pointer(ViewportId id);
  void replace_input_state(ViewportId id, InputState state);
  // Removes each event for which `remove` answers true; the test may act on what it removes.
  void retain_events(ViewportId id, const std::function<bool(Event&)>& remove);

  // --- Widgets, layers and focus --------------------------------------------------------------
  // Hit tests of the next pass see the widgets registered in this one.
  void register_widget(WidgetRect widget);
  void area_register(LayerId layer, AreaState state);
  // Bottom to top within each order.
  std::vector<LayerId> layer_order() const;
  std::optional<AreaState> area_state(Id layer_id) const;
  void focus_interest(Id id, LayerId layer, bool request);
  void focus_give(Id id, EventFilter filter);
  void focus_keep(Id id);
  // Lets go of the keyboard focus when `id` holds it.
  void focus_surrender(Id id);
  FocusState focus() const;
  bool focus_interested(Id id) const;

  // --- Painting and textures -----------------------------------------------------------------
  // The current window's paint list of `layer`, which each run of a pass starts empty.
  ShapeIdx paint_add(LayerId layer, Rect clip, Shape shape);
  // False when the slot does not exist.
  bool paint_set(LayerId layer, ShapeIdx idx, Rect clip, Shape shape);
  void paint_extend(LayerId layer, Rect clip, std::vector<Shape> shapes);
  std::size_t paint_count(LayerId layer) const;
  // Empties the shapes of each range stamped with `stamp`; slots keep their indices.
  void erase_painted(std::span<const PaintRange> ranges, std::uint64_t stamp);
  void set_layer_transform(LayerId layer, LayerTransform transform);
  LayerTransform layer_transform(LayerId layer) const;
  // The texture manager is shared: textures are made under its own lock, not the context's.
  std::shared_ptr<TextureManager> tex_manager() const;
  TextureHandle load_texture(std::string name, ColorImage image, TextureOptions options);

  // --- Platform output --------------------------------------------------------------------------
  // The last of each that a pass sets counts; copied texts of one pass are joined.
  void set_cursor_icon(CursorIcon icon);
  void set_pointer_image(std::optional<PointerImage> image);
  void copy_text(std::string text);
  void open_url(std::string url);

  // --- Fonts and text ------------------------------------------------------------------------
  // Installs fonts from the next root pass on (the first pass when given before it).
  void set_fonts(FontDefinitions definitions, FontHooks hooks = {});
  // The installed fonts (empty ones until fonts are installed).
  std::shared_ptr<Fonts> fonts() const;
  // The request laid out at the current window's pixels per point.
  std::shared_ptr<const Galley> layout(const LayoutRequest& request);

  // --- Input method ----------------------------------------------------------------------------
  std::pair<std::uint64_t, std::uint64_t> ime_owner() const;
  std::array<std::uint64_t, 2> ime_handle() const;
  void ime_set_handle(std::array<std::uint64_t, 2> handle);
  void ime_clear();
  void ime_replace(ImeRequest request);
  std::optional<ImeRequest> ime_request() const;

  // --- Per-id data store -------------------------------------------------------------------------
  // A copy of the value of type T under `id`; the store keeps it.
  template <typename T>
  std::optional<T> data_get(Id id);
  // The value of type T under `id`, moved out of the store.
  template <typename T>
  std::optional<T> data_take(Id id);
  // Stores `value` under (id, T), replacing what was there.
  template <typename T>
  void data_insert(Id id, T value);
  // Runs `f` with the store under the context's exclusive lock. `f` must not call the context.
  template <typename F>
  decltype(auto) with_data_store(F&& f);

  // --- Plug-ins ------------------------------------------------------------------------------
  // Adds `plugin` unless one of its type is there, then runs its setup. True when added.
  bool add_plugin(std::shared_ptr<Plugin> plugin);
  bool has_plugin(TypeId type) const;
  // Runs `f` with the plug-in of type P locked; false when P is not registered.
  template <typename P, typename F>
  bool with_plugin(F&& f);

  // --- Look and zoom -------------------------------------------------------------------------
  OperatingSystem os() const;
  void set_os(OperatingSystem os);
  // Logical desktop pixels per point; a change applies from the next pass on.
  float zoom_factor() const;
  void set_zoom_factor(float zoom);
  // As `set_zoom_factor`, and a repaint of every window when the factor changes.
  void set_zoom(float zoom);
  Style style(bool dark) const;
  void styles_set_flag(std::uint8_t flag);
  void styles_set_pair(Vec2 pair);

  // --- Requests to the event loop ------------------------------------------------------------
  // Queued, then carried out in order after the current pass of the current window.
  void send_viewport_cmd(ViewportCommand command);
  void send_viewport_cmd_to(ViewportId id, ViewportCommand command);
  // Asks for another pass of a window (the main one unless named) although no input arrives;
  // wakes a waiting event loop. The cause is kept for the pass's output.
  void request_repaint(std::source_location where = std::source_location::current());
  void request_repaint_of(ViewportId id,
                          std::source_location where = std::source_location::current());
  // A pass once `delay` has passed (negative counts as none); of several, the earliest counts.
  void request_repaint_after(std::chrono::nanoseconds delay,
                             std::source_location where = std::source_location::current());
  void request_repaint_after_of(ViewportId id, std::chrono::nanoseconds delay,
                                std::source_location where = std::source_location::current());
  Waker waker() const;

  // What the context holds behind its lock; only the toolkit's own sources see inside.
  struct State;

 private:
  friend struct ContextAccess;
  std::optional<DataElement> data_remove(std::uint64_t key);
  // Copies a value of `type` under `key` out through `copy`; false when the key holds another
  // type or nothing (the caller then takes the general road, which drops a foreign value).
  bool data_copy_trivial(std::uint64_t key, TypeId type, void* out,
                         void (*copy)(const std::any&, void*));
  void data_put(std::uint64_t key, DataElement element);
  DataStore& data_store_locked();
  void lock_exclusive() const;
  void unlock_exclusive() const;
  std::shared_ptr<void> find_plugin(TypeId type, Plugin*& plugin) const;
  void lock_plugin(const std::shared_ptr<void>& holder) const;
  void unlock_plugin(const std::shared_ptr<void>& holder) const;
  [[noreturn]] static void plugin_type_mismatch(const Plugin* plugin);
  std::unique_ptr<State> state_;
};

template <typename T>
std::optional<T> Context::data_get(Id id) {
  constexpr TypeId type = type_id_of<T>();
  const std::uint64_t key = DataStore::key_of(id, type);
  if constexpr (std::is_trivially_copyable_v<T>) {
    // Copying such a value runs no code of anybody's, so it is copied in place under one lock.
    std::optional<T> copy;
    if (data_copy_trivial(key, type, &copy, [](const std::any& from, void* to) {
          *static_cast<std::optional<T>*>(to) = *std::any_cast<T>(&from);
        })) {
      return copy;
    }
  }
  std::optional<DataElement> element = data_remove(key);
  if (!element) return std::nullopt;
  T* value = element_value<T>(*element);
  if (value == nullptr) return std::nullopt;  // a foreign value met the key: it is dropped
  std::optional<T> copy(*value);
  data_put(key, std::move(*element));
  return copy;
}

template <typename T>
std::optional<T> Context::data_take(Id id) {
  std::optional<DataElement> element = data_remove(DataStore::key_of(id, type_id_of<T>()));
  if (!element) return std::nullopt;
  T* value = element_value<T>(*element);
  if (value == nullptr) return std::nullopt;
  return std::optional<T>(std::move(*value));
}

template <typename T>
void Context::data_insert(Id id, T value) {
  constexpr TypeId type = type_id_of<T>();
  data_put(DataStore::key_of(id, type), DataElement{type, std::any(std::move(value))});
}

template <typename F>
decltype(auto) Context::with_data_store(F&& f) {
  struct Unlock {
    const Context* ctx;
    ~Unlock() { ctx->unlock_exclusive(); }
  };
  lock_exclusive();
  Unlock unlock{this};
  return f(data_store_locked());
}

template <typename P, typename F>
bool Context::with_plugin(F&& f) {
  Plugin* plugin = nullptr;
  std::shared_ptr<void> holder = find_plugin(type_id_of<P>(), plugin);
  if (!holder) return false;
  struct Unlock {
    const Context* ctx;
    const std::shared_ptr<void>& holder;
    ~Unlock() { ctx->unlock_plugin(holder); }
  };
  lock_plugin(holder);
  Unlock unlock{this, holder};
  auto* typed = dynamic_cast<P*>(plugin);
  // A plug-in registered under a type id that is not its own is the registrar's fault.
  if (typed == nullptr) plugin_type_mismatch(plugin);
  f(*typed);
  return true;
}

}  // namespace tessaphon::gui
