#include "tessaphon/ui_contract/collection_stack.hpp"

#include <map>
#include <thread>
#include <utility>

namespace tessaphon::ui_contract {

namespace {

// Every thread's stack lives in one value of the context's data store, so the stacks share the
// context's lifetime and its lock. A thread's entry goes once its stack is empty again, so that
// threads that come and go leave nothing behind.
struct CollectionStacks {
  std::map<std::thread::id, std::vector<CollectionList>> by_thread;
};

gui::Id stacks_id() {
  static const gui::Id id = gui::id_from_str("tessaphon collection stacks");
  return id;
}

// Both are called with the context's lock held.
CollectionStacks take_stacks(gui::DataStore& store) {
  std::optional<gui::DataElement> held =
      store.remove(gui::DataStore::key_of(stacks_id(), gui::type_id_of<CollectionStacks>()));
  if (!held) return {};
  auto* stacks = gui::element_value<CollectionStacks>(*held);
  return stacks == nullptr ? CollectionStacks{} : std::move(*stacks);
}

void put_stacks(gui::DataStore& store, CollectionStacks stacks) {
  std::erase_if(stacks.by_thread, [](const auto& entry) { return entry.second.empty(); });
  if (!stacks.by_thread.empty()) store.insert(stacks_id(), std::move(stacks));
}

}  // namespace

void open_collection(gui::Context& ctx) {
  ctx.with_data_store([](gui::DataStore& store) {
    CollectionStacks stacks = take_stacks(store);
    stacks.by_thread[std::this_thread::get_id()].emplace_back();
    put_stacks(store, std::move(stacks));
  });
}

std::optional<CollectionList> close_collection(gui::Context& ctx) {
  return ctx.with_data_store([](gui::DataStore& store) {
    CollectionStacks stacks = take_stacks(store);
    std::optional<CollectionList> top;
    const auto mine = stacks.by_thread.find(std::this_thread::get_id());
    if (mine != stacks.by_thread.end() && !mine->second.empty()) {
      top = std::move(mine->second.back());
      mine->second.pop_back();
    }
    put_stacks(store, std::move(stacks));
    return top;
  });
}

bool collect_item(gui::Context& ctx, std::any item) {
  // An item that finds no open list is destroyed with the argument, after the lock is released.
  return ctx.with_data_store([&item](gui::DataStore& store) {
    CollectionStacks stacks = take_stacks(store);
    const auto mine = stacks.by_thread.find(std::this_thread::get_id());
    const bool open = mine != stacks.by_thread.end() && !mine->second.empty();
    if (open) mine->second.back().push_back(std::move(item));
    put_stacks(store, std::move(stacks));
    return open;
  });
}

}  // namespace tessaphon::ui_contract
