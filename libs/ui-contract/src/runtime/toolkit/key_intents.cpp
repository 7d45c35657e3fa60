#include "tessaphon/ui_contract/key_intents.hpp"

#include <algorithm>
#include <utility>

namespace tessaphon::ui_contract {

namespace {

struct QueuedIntent {
  gui::ViewportId viewport;
  KeyIntent intent;
};

// The queue lives in the context's data store, so it shares the context's lifetime and lock.
struct KeyIntentQueue {
  std::vector<QueuedIntent> queued;
};

gui::Id queue_id() {
  static const gui::Id id = gui::id_from_str("tessaphon key intents");
  return id;
}

}  // namespace

void queue_key_intent(gui::Context& ctx, gui::ViewportId viewport, KeyIntent intent) {
  ctx.with_data_store([&](gui::DataStore& store) {
    std::optional<gui::DataElement> held = store.remove(
        gui::DataStore::key_of(queue_id(), gui::type_id_of<KeyIntentQueue>()));
    KeyIntentQueue queue;
    if (held) {
      if (auto* q = gui::element_value<KeyIntentQueue>(*held)) queue = std::move(*q);
    }
    queue.queued.push_back({viewport, intent});
    store.insert(queue_id(), std::move(queue));
  });
  ctx.request_repaint_of(viewport);
}

bool key_intents_consumed(gui::Context& ctx) {
  const auto queue = ctx.data_get<KeyIntentQueue>(queue_id());
  return !queue || queue->queued.empty();
}

std::vector<KeyIntent> take_key_intents(gui::Context& ctx, gui::ViewportId viewport) {
  std::vector<KeyIntent> taken;
  ctx.with_data_store([&](gui::DataStore& store) {
    std::optional<gui::DataElement> held = store.remove(
        gui::DataStore::key_of(queue_id(), gui::type_id_of<KeyIntentQueue>()));
    if (!held) return;
    auto* queue = gui::element_value<KeyIntentQueue>(*held);
    if (queue == nullptr) return;
    std::erase_if(queue->queued, [&](const QueuedIntent& q) {
      if (q.viewport != viewport) return false;
      taken.push_back(q.intent);
      return true;
    });
    if (!queue->queued.empty()) store.insert(queue_id(), std::move(*queue));
  });
  return taken;
}

void drop_key_intents(gui::Context& ctx) {
  (void)ctx.data_take<KeyIntentQueue>(queue_id());
}

}  // namespace tessaphon::ui_contract
