// Drag and drop over the pass state: starting a drag, registering and choosing drop targets,
// delivering a drop once, following a drag across native windows and files from the desktop.
#include "tessaphon/ui_contract/runtime/pass_drag.hpp"

#include <algorithm>
#include <filesystem>

#include "tessaphon/ui_contract/runtime/pass_state.hpp"

namespace tessaphon::ui_contract {

namespace {

constexpr std::uint32_t kReadDrag = 7;

bool contains(const gui::Rect& r, gui::Vec2 p) {
  return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y;
}

gui::Rect shape_bounds(const DropShape& shape) {
  gui::Rect r{{0, 0}, {0, 0}};
  if (shape.points.empty()) return r;
  r = {shape.points[0], shape.points[0]};
  for (const gui::Vec2& p : shape.points) {
    r.min = {std::min(r.min.x, p.x), std::min(r.min.y, p.y)};
    r.max = {std::max(r.max.x, p.x), std::max(r.max.y, p.y)};
  }
  return r;
}

std::optional<gui::Vec2> map_into(const PassState& state, gui::ViewportId viewport, gui::Vec2 global) {
  const auto records = state.viewports.find(viewport);
  if (records == state.viewports.end() || !records->second.pointer.screen_rect) return std::nullopt;
  const gui::Rect& rect = *records->second.pointer.screen_rect;
  if (!contains(rect, global)) return std::nullopt;
  return gui::Vec2{global.x - rect.min.x, global.y - rect.min.y};
}

bool button_held(const PassState& state, gui::ViewportId viewport) {
  const auto records = state.viewports.find(viewport);
  return records != state.viewports.end() && records->second.frame.held_buttons != 0;
}

std::uint8_t pass_mode(const ViewportRecords& records) {
  return records.current_env && records.current_env->core ? records.current_env->core->pass_mode : 0;
}

void record_outcome(gui::Context& ctx, std::uint8_t outcome) {
  ViewportRecords& records = viewport_records(pass_state_of(ctx), ctx.viewport_id());
  records.drag_outcome = {ctx.time(), outcome};
}

void end_drag_with(gui::Context& ctx, std::uint8_t outcome) {
  PassState& state = pass_state_of(ctx);
  if (!state.drag) return;
  state.drag.reset();
  record_outcome(ctx, outcome);
  request_pass_for_viewport(ctx, ctx.viewport_id());
}

DropEffect effect_of_byte(std::uint32_t value) {
  return value <= 2 ? static_cast<DropEffect>(value) : DropEffect::None;
}

}  // namespace

std::uint64_t os_files_source() {
  static const std::uint64_t source = gui::id_from_str("vantor_ui::os_files").value;
  return source;
}

void drag_start(gui::Context& ctx, std::uint64_t source_key, TextEnvRef source_env, DragValue payload,
                std::vector<DragValue> items, std::shared_ptr<const void> preview) {
  PassState& state = pass_state_of(ctx);
  const std::uint64_t source_viewport = gui::IdHasher().number(source_key).id().value;
  const gui::ViewportId source{source_viewport};
  const gui::ViewportId origin =
      source_viewport != 0 && button_held(state, source) ? source : ctx.viewport_id();
  if (!state.drag) {
    ActiveDrag drag;
    drag.preview = std::move(preview);
    drag.items = std::move(items);
    drag.source_id = source_key;
    drag.origin_viewport = origin;
    drag.payload = std::move(payload);
    drag.source_viewport = source_viewport;
    drag.text_env = std::move(source_env);
    drag.started_at = pass_stamp(ctx);
    const std::uint8_t held = viewport_records(state, origin).frame.held_buttons;
    for (std::uint8_t b = 0; b < 5; ++b)
      if ((held & (1u << b)) != 0) {
        drag.button = b;
        break;
      }
    state.drag = std::move(drag);
  }
  request_pass_for_viewport(ctx, ctx.viewport_id());
}

std::optional<DragValue> overlay_open_kind7(gui::Context& ctx, gui::TypeId type) {
  PassState& state = pass_state_of(ctx);
  viewport_records(state, ctx.viewport_id()).frame.read_mask |= 1u << kReadDrag;
  if (!state.drag) return std::nullopt;
  if (state.drag->payload.type == type) return state.drag->payload;
  for (const DragValue& item : state.drag->items)
    if (item.type == type) return item;
  return std::nullopt;
}

std::optional<std::pair<DragValue, gui::Vec2>> drag_payload_with_position(gui::Context& ctx, gui::TypeId type) {
  auto value = overlay_open_kind7(ctx, type);
  if (!value) return std::nullopt;
  const auto at = drag_pointer_position(ctx);
  if (!at) return std::nullopt;
  return std::pair{std::move(*value), *at};
}

std::optional<gui::Vec2> drag_pointer_position(gui::Context& ctx) {
  PassState& state = pass_state_of(ctx);
  if (!state.drag) return std::nullopt;
  const FrameRecord& frame = viewport_records(state, ctx.viewport_id()).frame;
  if (!state.drag->from_files) return frame.pointer;
  if (state.drag->files_seen && state.drag->files_seen_at == pass_stamp(ctx) && state.drag->file_position)
    return state.drag->file_position;
  return pointer_in_viewport(ctx, ctx.viewport_id(), frame.pointer);
}

std::optional<gui::Vec2> pointer_in_viewport(gui::Context& ctx, gui::ViewportId viewport,
                                             std::optional<gui::Vec2> fallback) {
  const PassState& state = pass_state_of(ctx);
  if (!state.global_pointer) return fallback;
  return map_into(state, viewport, *state.global_pointer);
}

std::optional<gui::Vec2> drag_pointer_in_viewport(gui::Context& ctx, gui::ViewportId viewport) {
  const PassState& state = pass_state_of(ctx);
  if (!state.drag || state.drag->origin_viewport == viewport) return std::nullopt;
  const auto global = state.global_pointer ? state.global_pointer : state.published_pointer;
  if (!global) return std::nullopt;
  return map_into(state, viewport, *global);
}

void sense_parts_register(gui::Context& ctx, DropTargetDecl decl) {
  const gui::LayerTransform transform = ctx.layer_transform(decl.layer);
  for (gui::Vec2& p : decl.shape.points) p = transform.apply(p);
  ViewportRecords& records = viewport_records(pass_state_of(ctx), ctx.viewport_id());
  DropTarget target;
  target.layer = decl.layer.id.value;
  target.layer_order = static_cast<std::uint8_t>(decl.layer.order);
  target.owner = decl.owner;
  target.handle = std::move(decl.handle);
  target.scope = records.id_stack.empty() ? 0 : records.id_stack.back();
  target.shape = std::move(decl.shape);
  target.index = static_cast<std::uint32_t>(std::ranges::count(records.drop_targets.targets, decl.owner,
                                                               &DropTarget::owner));
  target.fallback = decl.fallback;
  target.takes_files = decl.takes_files;
  target.effect = decl.effect;
  records.drop_targets.targets.push_back(std::move(target));
}

bool hover_state_query(gui::Context& ctx, std::uint64_t owner, std::uint32_t index, DropEffect effect,
                       std::array<std::uint8_t, 16> target_data) {
  if (!drop_target_is_chosen(ctx, owner, index)) return false;
  PassState& state = pass_state_of(ctx);
  if (!state.drag) return false;
  ActiveDrag& drag = *state.drag;
  const std::uint64_t stamp = pass_stamp(ctx);
  const FrameRecord& frame = viewport_records(state, ctx.viewport_id()).frame;
  bool deliver = false;
  if (drag.from_files) deliver = drag.files_seen && drag.files_seen_at == stamp;
  else if (frame.released_button == drag.button) deliver = true;
  else deliver = drag.phase == DragPhase::Released && drag.origin_viewport != ctx.viewport_id();
  if (!deliver || drag.delivered || (drag.receipt.effect != 255 && drag.receipt.stamp == stamp)) return false;
  drag.delivered = true;
  drag.receipt = {drag.source_id, target_data, stamp, static_cast<std::uint8_t>(effect)};
  return true;
}

std::uint32_t drop_targets_owned_count(gui::Context& ctx, std::uint64_t owner) {
  const auto& targets = viewport_records(pass_state_of(ctx), ctx.viewport_id()).drop_targets.targets;
  return static_cast<std::uint32_t>(std::ranges::count(targets, owner, &DropTarget::owner));
}

bool drop_target_is_chosen(gui::Context& ctx, std::uint64_t owner, std::uint32_t index) {
  const DropTargetRecord& record = viewport_records(pass_state_of(ctx), ctx.viewport_id()).drop_targets;
  return owner != 0 && record.chosen_owner == owner && record.chosen_index == index;
}

bool drop_target_elsewhere(gui::Context& ctx) {
  const PassState& state = pass_state_of(ctx);
  for (const auto& [viewport, records] : state.viewports) {
    if (viewport == ctx.viewport_id()) continue;
    const DropTargetRecord& r = records.drop_targets;
    if ((r.chosen_owner != 0 && r.chosen_regular) ||
        std::ranges::any_of(r.targets, [](const DropTarget& t) { return !t.fallback; }))
      return true;
  }
  return false;
}

bool drag_window_is_here(gui::Context& ctx) {
  const PassState& state = pass_state_of(ctx);
  return state.drag && state.drag->source_viewport != 0 &&
         state.drag->source_viewport == ctx.viewport_id().value;
}

DropEffect drop_effect_from_keys(gui::Context& ctx, bool prefer_copy) {
  const ViewportRecords& records = viewport_records(pass_state_of(ctx), ctx.viewport_id());
  const std::uint32_t word = records.frame.key_word;
  const bool k0 = (word & 1) != 0;
  const std::uint32_t third = (word >> 16) & 0xFF;
  const bool k3 = ((word >> 24) & 0xFF) != 0;
  if (pass_mode(records) != 0) {
    if (k0) return k3 ? DropEffect::Link : prefer_copy ? DropEffect::Copy : effect_of_byte(third);
    return prefer_copy ? DropEffect::Move : effect_of_byte(third);
  }
  if (k0) return third != 0 ? DropEffect::Link : DropEffect::Move;
  return effect_of_byte(third);
}

void pass_take_request_apply(gui::Context& ctx, std::int32_t completion_kind) {
  end_drag_with(ctx, completion_kind == 2 ? 0 : completion_kind == 4 ? 3 : 1);
}

std::uint8_t viewport_record_byte(gui::Context& ctx, double pass_time) {
  const DragOutcomeSlot& slot = viewport_records(pass_state_of(ctx), ctx.viewport_id()).drag_outcome;
  return slot.time == pass_time ? slot.outcome : 255;
}

void drag_begin_pass(gui::Context& ctx) {
  PassState& state = pass_state_of(ctx);
  const gui::ViewportId here = ctx.viewport_id();
  ViewportRecords& records = viewport_records(state, here);
  if (state.drag) state.drag->delivered = false;
  if (state.drag && state.drag->origin_viewport == here && records.frame.drag_end) end_drag_with(ctx, 1);

  std::vector<DroppedItem> items = std::move(records.dropped_items);
  records.dropped_items.clear();
  for (const std::string& path : ctx.input().dropped_files) items.push_back({path, {}});
  std::vector<DroppedFile> dropped;
  for (const DroppedItem& item : items) {
    DroppedFile file;
    file.name = std::filesystem::path(item.text).filename().string();
    if (item.text.starts_with('/')) {
      file.path = item.text;
    } else if (auto bytes = item.bytes ? item.bytes() : std::nullopt) {
      file.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
    } else if (!item.text.empty()) {
      file.path = item.text;
    }
    dropped.push_back(dropped_file_fill_mime(std::move(file), records.hovered_files));
  }
  for (DroppedFile& queued : records.queued_files) dropped.push_back(std::move(queued));
  records.queued_files.clear();

  const bool hovering = !records.hovered_files.empty();
  const auto at = pointer_in_viewport(ctx, here, records.frame.pointer);
  const std::uint64_t stamp = pass_stamp(ctx);
  bool changed = false;
  if ((hovering || !dropped.empty()) && !state.drag) {
    ActiveDrag drag;
    drag.source_id = os_files_source();
    drag.origin_viewport = here;
    drag.from_files = true;
    drag.started_at = stamp;
    drag.payload = drag_value(std::vector<DroppedFile>{});
    state.drag = std::move(drag);
    changed = true;
  }
  if (state.drag && state.drag->from_files) {
    ActiveDrag& drag = *state.drag;
    if (hovering) drag.file_position = at;
    if (!dropped.empty()) {
      drag.files_seen = true;
      drag.files_seen_at = stamp;
      drag.file_position = at;
      drag.payload = drag_value(std::move(dropped));
      changed = true;
    } else if (!hovering && !(drag.files_seen && drag.files_seen_at == stamp)) {
      state.drag.reset();  // the files went away without a drop
      changed = true;
    }
  }
  if (hovering || changed) request_pass_for_viewport(ctx, here);
}

void drag_end_pass(gui::Context& ctx) {
  PassState& state = pass_state_of(ctx);
  const gui::ViewportId here = ctx.viewport_id();
  ViewportRecords& records = viewport_records(state, here);
  const std::uint64_t stamp = pass_stamp(ctx);
  const std::optional<gui::Vec2> at = pointer_in_viewport(ctx, here, records.frame.pointer);

  // The target under the pointer: regular before fallback, then the higher layer, then the later.
  DropTargetRecord& targets = records.drop_targets;
  const std::vector<gui::LayerId> order = ctx.layer_order();
  const auto layer_rank = [&](const DropTarget& t) {
    const gui::LayerId layer{static_cast<gui::LayerOrder>(t.layer_order), gui::Id{t.layer}};
    const auto found = std::ranges::find(order, layer);
    return std::pair{t.layer_order, static_cast<std::size_t>(found - order.begin())};
  };
  const DropTarget* chosen = nullptr;
  for (const DropTarget& t : targets.targets) {
    if (!at || !contains(shape_bounds(t.shape), *at)) continue;
    if (chosen == nullptr || std::tuple(!t.fallback, layer_rank(t)) >= std::tuple(!chosen->fallback, layer_rank(*chosen)))
      chosen = &t;
  }
  targets.chosen_owner = chosen ? chosen->owner : 0;
  targets.chosen_index = chosen ? chosen->index : 0;
  targets.chosen_regular = chosen && !chosen->fallback;
  targets.chosen_at = at;

  bool continues = true;
  if (state.drag) {
    const ActiveDrag& drag = *state.drag;
    if (drag.from_files) continues = !(drag.files_seen && drag.files_seen_at == stamp);
    else continues = (records.frame.held_buttons & (1u << drag.button)) != 0;
  }
  bool keep = false;
  bool cursor_from_keys = false;
  const bool origin = state.drag && state.drag->origin_viewport == here;
  if (origin) {
    if (records.pointer.screen_pos) {
      state.published_pointer = records.pointer.screen_pos;
    } else if (records.frame.pointer) {
      const gui::Vec2 offset = records.pointer.screen_rect ? records.pointer.screen_rect->min : gui::Vec2{};
      state.published_pointer = gui::Vec2{records.frame.pointer->x + offset.x, records.frame.pointer->y + offset.y};
    }
    const bool other = drop_target_elsewhere(ctx);
    if (other || continues) {
      keep = !continues;
      cursor_from_keys = other || !continues;
    } else {
      keep = std::ranges::any_of(state.viewports, [&](const auto& entry) {
        return entry.first != here && entry.second.drop_targets.chosen_owner != 0;
      });
    }
  }

  if (state.drag) {
    ActiveDrag& drag = *state.drag;
    if (drag.phase == DragPhase::Dragging && origin && !continues) {
      if (keep) {
        drag.phase = DragPhase::Released;
        drag.released_at = stamp;
      } else if (!drag.pending_files.empty()) {
        ActiveDrag files;
        files.source_id = os_files_source();
        files.origin_viewport = here;
        files.from_files = true;
        files.payload = drag_value(std::move(drag.pending_files));
        drag = std::move(files);
      } else {
        state.drag.reset();
      }
    } else if (drag.phase == DragPhase::Released && stamp > drag.released_at + 1) {
      state.drag.reset();
    } else if (drag.from_files && !continues && !origin) {
      state.drag.reset();
    }
  }
  if (state.drag) {
    ActiveDrag& drag = *state.drag;
    if (chosen != nullptr) {
      drag.hovered_target = HoveredTarget{here, chosen->owner, chosen->index, chosen->handle, chosen->shape};
    } else if (drag.hovered_target && drag.hovered_target->viewport == here) {
      drag.hovered_target.reset();
    }
  }

  if (!state.drag) {
    state.published_pointer.reset();
    return;
  }
  if (origin) {
    records.frame.repaint_asked = true;
    for (const gui::ViewportId other : ctx.viewport_ids())
      if (other != here) ctx.request_repaint_of(other);
  }
  if (!at) return;
  const std::uint32_t word = records.frame.key_word;
  if (chosen != nullptr) {
    records.window_requests.push_back({4, kEffectCursors[static_cast<std::size_t>(chosen->effect)]});
  } else if (cursor_from_keys) {
    const bool k0 = (word & 1) != 0;
    const bool alias = k0 && (pass_mode(records) != 0 ? ((word >> 24) & 0xFF) != 0 : ((word >> 16) & 0xFF) != 0);
    const DropEffect effect = alias ? DropEffect::Link : effect_of_byte((word >> 16) & 0xFF);
    records.window_requests.push_back({4, kEffectCursors[static_cast<std::size_t>(effect)]});
  } else {
    records.window_requests.push_back({5, kNotAllowedCursor});
  }
}

std::optional<DragPaintSnapshot> drag_paint_snapshot(gui::Context& ctx) {
  PassState& state = pass_state_of(ctx);
  if (!state.drag) return std::nullopt;
  const gui::ViewportId here = ctx.viewport_id();
  DragPaintSnapshot snapshot;
  snapshot.preview = state.drag->preview;
  snapshot.text_env = state.drag->text_env;
  snapshot.here_is_source = state.drag->source_viewport == here.value;
  if (auto hovered = state.drag->hovered_target) {
    if (hovered->viewport == here) {
      snapshot.hovered = std::move(hovered);
    } else if (snapshot.here_is_source) {
      const auto& from = viewport_records(state, hovered->viewport).pointer.screen_rect;
      const auto& to = viewport_records(state, here).pointer.screen_rect;
      const gui::Vec2 shift{(from ? from->min.x : 0.0f) - (to ? to->min.x : 0.0f),
                            (from ? from->min.y : 0.0f) - (to ? to->min.y : 0.0f)};
      for (gui::Vec2& p : hovered->shape.points) p = {p.x + shift.x, p.y + shift.y};
      if (hovered->shape.kind == 3 && hovered->shape.points.size() == 2) {
        const gui::Rect r = shape_bounds(hovered->shape);
        hovered->shape.points = {r.min, r.max};
      }
      snapshot.hovered = std::move(hovered);
    }
  }
  return snapshot;
}

DroppedFile dropped_file_fill_mime(DroppedFile file, const std::vector<HoveredFile>& hovered) {
  if (!file.path) return file;
  for (const HoveredFile& h : hovered)
    if (h.path == *file.path || std::filesystem::path(h.path) == std::filesystem::path(*file.path)) {
      file.mime = h.mime;
      break;
    }
  return file;
}

}  // namespace tessaphon::ui_contract
