#include "tessaphon/ui_contract/frame_rects.hpp"

#include <map>
#include <utility>

namespace tessaphon::ui_contract {

namespace {

// Every record of one frame in one value of the data store; a record of another frame is stale
// and the whole table is dropped when the first record of a new frame arrives.
struct FrameRects {
  std::uint64_t frame = 0;
  std::map<std::pair<std::uint64_t, std::uint64_t>, gui::Rect> rects;
};

gui::Id rects_id() {
  static const gui::Id id = gui::id_from_str("tessaphon frame rectangles");
  return id;
}

// The key under which an area's own rectangle is kept beside the keyed records of its id.
constexpr std::uint64_t kAreaKey = ~std::uint64_t{0};

void put(gui::Context& ctx, gui::Id id, std::uint64_t key, gui::Rect rect) {
  const std::uint64_t frame = ctx.frame_nr();
  ctx.with_data_store([&](gui::DataStore& store) {
    FrameRects table;
    if (std::optional<gui::DataElement> held =
            store.remove(gui::DataStore::key_of(rects_id(), gui::type_id_of<FrameRects>())))
      if (auto* kept = gui::element_value<FrameRects>(*held); kept != nullptr && kept->frame == frame)
        table = std::move(*kept);
    table.frame = frame;
    table.rects[{id.value, key}] = rect;
    store.insert(rects_id(), std::move(table));
  });
}

std::optional<gui::Rect> get(gui::Context& ctx, gui::Id id, std::uint64_t key) {
  const std::uint64_t frame = ctx.frame_nr();
  return ctx.with_data_store([&](gui::DataStore& store) -> std::optional<gui::Rect> {
    const gui::DataElement* held = store.find(gui::DataStore::key_of(rects_id(), gui::type_id_of<FrameRects>()));
    if (held == nullptr || held->type != gui::type_id_of<FrameRects>()) return std::nullopt;
    const auto& table = std::any_cast<const FrameRects&>(held->value);
    if (table.frame != frame) return std::nullopt;
    const auto it = table.rects.find({id.value, key});
    if (it == table.rects.end()) return std::nullopt;
    return it->second;
  });
}

}  // namespace

void record_frame_rect(gui::Context& ctx, gui::Id id, std::uint64_t key, gui::Rect rect) { put(ctx, id, key, rect); }

std::optional<gui::Rect> frame_record_rect(gui::Context& ctx, gui::Id id, std::uint64_t key) {
  return get(ctx, id, key);
}

void record_area_frame_rect(gui::Context& ctx, gui::Id area, gui::Rect rect) { put(ctx, area, kAreaKey, rect); }

std::optional<gui::Rect> area_frame_rect(gui::Context& ctx, gui::Id area) { return get(ctx, area, kAreaKey); }

}  // namespace tessaphon::ui_contract
