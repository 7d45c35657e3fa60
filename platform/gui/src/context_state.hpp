#pragma once
// The context's state behind its lock, and the event loop's side of it.
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tessaphon/gui/context.hpp"
#include "rw_lock.hpp"
#include "wake_line.hpp"

namespace tessaphon::gui {

// A plug-in behind its own lock, so that its hooks never run at the same time.
struct PluginHolder {
  std::mutex mutex;
  std::shared_ptr<Plugin> plugin;
  TypeId type;
};

struct ViewportState {
  ViewportId parent = kRootViewport;
  ViewportClass kind = ViewportClass::Root;
  ViewportBuilder builder;
  InputState input;
  std::uint64_t passes = 0;
  // Shown by its parent's latest pass (or the main window itself).
  bool used = true;
  std::vector<WidgetRect> widgets;       // this pass's, in registration order
  std::vector<WidgetRect> last_widgets;  // the previous pass's, for hit tests
  HitIds hit;
  std::optional<ImeRequest> ime;
  FocusState focus;
  std::set<Id> focus_interested;
  std::vector<ViewportCommand> commands;
  // When the window wants its next pass, and why.
  std::optional<std::chrono::steady_clock::time_point> repaint_at;
  std::vector<RepaintCause> repaint_causes;
  std::map<LayerId, PaintList> graphics;
};

struct Context::State {
  mutable RwLock mutex;
  // Root passes completed: the number of the frame that runs, or runs next.
  std::uint64_t frame_nr = 0;
  std::uint64_t pass_nr = 0;
  std::uint32_t pass_limit = 2;
  std::uint32_t runs_in_frame = 0;
  bool discard_asked = false;
  std::vector<DiscardRequest> discard_requests;
  // The raw input of each pass on the stack, as the hooks left it (a deque: references to it
  // stay valid while nested passes push), and of the last root pass.
  std::deque<RawInput> inputs;
  RawInput root_input;
  std::vector<ViewportId> viewport_stack;
  std::map<ViewportId, ViewportState> viewports;
  // Window outputs of nested passes, joined into the outer pass's output.
  std::map<ViewportId, ViewportOutput> nested_outputs;
  ImmediateViewportRunner immediate_runner;
  DataStore data;
  std::vector<std::shared_ptr<PluginHolder>> plugins;
  // Layers shown this pass and their order, bottom to top.
  std::set<LayerId> visible_layers;
  std::vector<LayerId> layer_order;
  std::unordered_map<Id, AreaState> areas;
  std::map<LayerId, LayerTransform> layer_transforms;
  std::shared_ptr<TextureManager> textures = std::make_shared<TextureManager>();
  std::shared_ptr<Fonts> fonts;
  // Asked for since the last root pass's output.
  PlatformOutput platform_output;
  std::optional<std::pair<FontDefinitions, FontHooks>> pending_fonts;
  std::shared_ptr<const Style> dark_style = std::make_shared<Style>(Style{.dark = true});
  std::shared_ptr<const Style> light_style = std::make_shared<Style>(Style{.dark = false});
  float zoom_factor = 1.0f;
  OperatingSystem os = build_operating_system();
  // Shared with the wakers, which may outlive the context.
  std::shared_ptr<WakeLine> wake_line = std::make_shared<WakeLine>();

  // The state of the window whose pass runs, kept while it does (map nodes never move), so the
  // many queries of a pass skip the lookup.
  ViewportState* running = nullptr;

  ViewportId current() const {
    return viewport_stack.empty() ? kRootViewport : viewport_stack.back();
  }
  // Made on first access.
  ViewportState& viewport(ViewportId id) { return viewports[id]; }
  ViewportState& current_viewport() {
    return running != nullptr ? *running : viewports[current()];
  }
};

struct ContextAccess {
  static Context::State& state(Context& ctx) { return *ctx.state_; }
  static WakeLine& wake_line(Context& ctx) { return *ctx.state_->wake_line; }
};

}  // namespace tessaphon::gui
