#pragma once
// Lists that measuring code opens around a nested component run, so that what the run collects
// comes back to the code that measures instead of joining the pass's own lists. Each thread has
// a stack of open lists of its own in the context, guarded by the context's lock; the top list is
// the one that collects.
#include <any>
#include <optional>
#include <vector>

#include "tessaphon/gui/context.hpp"

namespace tessaphon::ui_contract {

// What an item holds is up to the code that collects it and the code that reads the list.
using CollectionList = std::vector<std::any>;

// Pushes an empty list onto the calling thread's stack.
void open_collection(gui::Context& ctx);

// Pops the calling thread's top list; none when the thread has no list open.
std::optional<CollectionList> close_collection(gui::Context& ctx);

// Appends `item` to the calling thread's top list; false (and the item dropped) when the thread
// has no list open.
bool collect_item(gui::Context& ctx, std::any item);

}  // namespace tessaphon::ui_contract
