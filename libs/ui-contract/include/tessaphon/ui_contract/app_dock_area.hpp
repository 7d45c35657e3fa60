#pragma once
// The application's dock area: it draws a layout snapshot (split panes, tab groups, stacks, side
// docks and floating windows), asks the application for the body of each shown panel and for
// its document view, and returns the dock requests of the pass. This form draws every group as
// a framed, titled area and lays the tree out by its split sizes; it takes no gestures of its
// own, so the requests it returns are those handed to it for its id beforehand.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "tessaphon/behavior/dock/workspace.hpp"
#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/text_layout.hpp"

namespace tessaphon::ui_contract {

// The requests of one pass, in two lists: the first is applied before the second.
template <class Request>
struct DockAreaRequests {
  std::vector<Request> first;
  std::vector<Request> second;
};

// Where a body draws: the layer and the rectangle of its panel.
struct DockBodyArea {
  gui::Context& ctx;
  gui::LayerId layer;
  gui::Rect rect;
};

// The application's part of a dock area. Only the panel body and the document view do anything
// unless overridden.
template <class P>
class DockAreaBodies {
 public:
  virtual ~DockAreaBodies() = default;
  virtual void panel_body(const P& panel, DockBodyArea& area) {
    (void)panel;
    (void)area;
  }
  virtual void tab_context_menu(const P& panel, DockBodyArea& area) {
    (void)panel;
    (void)area;
  }
  virtual void title_bar_extra(const P& panel, DockBodyArea& area) {
    (void)panel;
    (void)area;
  }
  // Whether the panel's body keeps running while its group is minimised.
  virtual bool body_while_minimized(const P& panel) {
    (void)panel;
    return false;
  }
  // Draws the document view over a tab group's body when the group holds it; the size used, or
  // none when nothing was drawn.
  virtual std::optional<gui::Vec2> document_view(std::span<const P> panels, std::optional<gui::Rect> body,
                                                 DockBodyArea& area) {
    (void)panels;
    (void)body;
    (void)area;
    return std::nullopt;
  }
  virtual void after_area(gui::Context& ctx) { (void)ctx; }
};

// The options the application gives its dock area.
struct AppDockAreaOptions {
  std::string more_label = "more";
};

// Queues the requests the area with `id` returns from its next pass.
template <class Request>
void hand_dock_area_requests(gui::Context& ctx, gui::Id id, DockAreaRequests<Request> requests) {
  ctx.data_insert(id, std::move(requests));
}

// A one-row label laid out once and kept in the context's data store under its owner, its text,
// its width and the display scale, so an unchanged area lays out no text from frame to frame.
inline std::shared_ptr<const gui::Galley> dock_area_label(gui::Context& ctx, gui::Id owner, const std::string& text,
                                                          float size, gui::Rgba color, float width) {
  gui::IdHasher key;
  key.text(text).number(static_cast<std::uint64_t>(std::max(width, 0.0F))).number(
      static_cast<std::uint64_t>(ctx.pixels_per_point() * 1000.0F));
  key.number(static_cast<std::uint64_t>(size * 100.0F));
  const gui::Id id = key.child_of(owner);
  if (auto kept = ctx.data_get<std::shared_ptr<const gui::Galley>>(id)) return *kept;
  gui::TextFormat format;
  format.size = size;
  format.color = color;
  gui::LayoutRequest request = gui::simple_request(text, format, width);
  request.max_rows = 1;
  auto galley = ctx.layout(request);
  ctx.data_insert(id, galley);
  return galley;
}

namespace dock_area_detail {

inline constexpr float kTitleHeight = 20.0F;

template <class P>
struct Painter {
  gui::Context& ctx;
  gui::LayerId layer;
  const std::vector<std::string>& titles;
  DockAreaBodies<P>& bodies;

  std::string title_of(const P& panel) const {
    if constexpr (std::is_enum_v<P> || std::is_integral_v<P>) {
      const auto index = static_cast<std::size_t>(panel);
      if (index < titles.size()) return titles[index];
    }
    return {};
  }

  void frame(gui::Rect r, const std::string& title) {
    gui::shape::Rectangle box;
    box.rect = r;
    box.fill = gui::kTransparent;
    box.stroke = {1.0F, {0.35F, 0.35F, 0.37F, 1.0F}};
    ctx.paint_add(layer, r, box);
    if (title.empty() || r.width() <= 4.0F) return;
    auto galley = dock_area_label(ctx, layer.id, title, 12.0F, {0.85F, 0.85F, 0.85F, 1.0F}, r.width() - 8.0F);
    ctx.paint_add(layer, r, gui::shape::Text{{r.min.x + 4.0F, r.min.y + 3.0F}, std::move(galley), {}, 0.0F});
  }

  // One group: a titled frame, then the document view or the active panel's body.
  void group(std::span<const P> panels, std::size_t active, gui::Rect r, bool tab_group) {
    if (panels.empty()) return;
    const P& shown = panels[std::min(active, panels.size() - 1)];
    frame(r, title_of(shown));
    const gui::Rect body{{r.min.x, std::min(r.max.y, r.min.y + kTitleHeight)}, r.max};
    DockBodyArea area{ctx, layer, body};
    if (tab_group && bodies.document_view(panels, body, area)) return;
    bodies.panel_body(shown, area);
  }

  // Groups of a column stacked top to bottom in equal shares.
  void column(const behavior::dock::Column<P>& c, gui::Rect r) {
    const float share = r.height() / static_cast<float>(std::max<std::size_t>(c.groups.size(), 1));
    float y = r.min.y;
    for (const auto& g : c.groups) {
      group(std::span<const P>(g.panels), static_cast<std::size_t>(g.active), {{r.min.x, y}, {r.max.x, y + share}}, false);
      y += share;
    }
  }

  // Validated trees are at most 64 levels deep.
  void node(const behavior::dock::Node<P>& n, gui::Rect r) {
    namespace bd = behavior::dock;
    if (const auto* split = std::get_if<bd::Split<P>>(&n.value)) {
      const bool across = split->axis == bd::Axis::X;
      const float length = across ? r.width() : r.height();
      const float v = split->size.value;
      float first = split->size.kind == bd::SplitSize::Kind::Ratio      ? length * v
                    : split->size.kind == bd::SplitSize::Kind::FixedFirst ? std::min(v, length)
                                                                          : length - std::min(v, length);
      first = std::clamp(first, 0.0F, std::max(length, 0.0F));
      gui::Rect a = r;
      gui::Rect b = r;
      if (across) {
        a.max.x = b.min.x = r.min.x + first;
      } else {
        a.max.y = b.min.y = r.min.y + first;
      }
      node(*split->first, a);
      node(*split->second, b);
    } else if (const auto* tabs = std::get_if<bd::Tabs<P>>(&n.value)) {
      group(std::span<const P>(tabs->panels), static_cast<std::size_t>(tabs->active), r, true);
    } else if (const auto* stack = std::get_if<bd::Stack<P>>(&n.value)) {
      const float share = r.height() / static_cast<float>(std::max<std::size_t>(stack->entries.size(), 1));
      float y = r.min.y;
      for (const auto& e : stack->entries) {
        group(std::span<const P>(&e.panel, 1), 0, {{r.min.x, y}, {r.max.x, y + share}}, false);
        y += share;
      }
    } else {
      const auto& docked = std::get<bd::Dock<P>>(n.value);
      const float share = r.width() / static_cast<float>(std::max<std::size_t>(docked.columns.size(), 1));
      float x = r.min.x;
      for (const auto& c : docked.columns) {
        const float width = std::min(c.width.value_or(share), r.max.x - x);
        column(c, {{x, r.min.y}, {x + std::max(width, 0.0F), r.max.y}});
        x += std::max(width, 0.0F);
      }
    }
  }
};

}  // namespace dock_area_detail

template <class P, class Request>
DockAreaRequests<Request> show_app_dock_area(gui::Context& ctx, gui::Id id,
                                             const std::shared_ptr<const behavior::dock::Workspace<P>>& snapshot,
                                             std::vector<std::string>& titles, DockAreaBodies<P>& bodies,
                                             const AppDockAreaOptions& options = {}) {
  (void)options;
  const gui::ViewportInfo viewport = ctx.viewport();
  if (snapshot && viewport.inner_rect) {
    const gui::Rect whole{{0.0F, 0.0F}, viewport.inner_rect->size()};
    dock_area_detail::Painter<P> docked{ctx, gui::LayerId{gui::LayerOrder::Middle, id}, titles, bodies};
    if (snapshot->layout.root) docked.node(*snapshot->layout.root, whole);
    dock_area_detail::Painter<P> floating{ctx, gui::LayerId{gui::LayerOrder::Foreground, id}, titles, bodies};
    for (const auto& window : snapshot->layout.floating) {
      const auto& r = window.rect;
      floating.column(window.column, gui::Rect{{r.min_x, r.min_y}, {r.max_x, r.max_y}});
    }
  }
  bodies.after_area(ctx);
  return ctx.data_take<DockAreaRequests<Request>>(id).value_or(DockAreaRequests<Request>{});
}

}  // namespace tessaphon::ui_contract
