#include "tessaphon/gui/data_store.hpp"

#include <algorithm>
#include <limits>

namespace tessaphon::gui {

std::optional<DataElement> DataStore::remove(std::uint64_t key) {
  const auto found = elements_.find(key);
  if (found == elements_.end()) return std::nullopt;
  DataElement element = std::move(found->second);
  elements_.erase(found);
  return element;
}

std::optional<DataElement> DataStore::put(std::uint64_t key, DataElement element) {
  auto [it, inserted] = elements_.try_emplace(key, std::move(element));
  if (inserted) return std::nullopt;
  DataElement old = std::exchange(it->second, std::move(element));
  return old;
}

bool DataStore::note_seen(Id id, std::uint64_t now) {
  constexpr TypeId type = type_id_of<SeenSpan>();
  const std::uint64_t key = key_of(id, type);
  const auto found = elements_.find(key);
  const SeenSpan* held =
      found == elements_.end() ? nullptr : element_value<SeenSpan>(found->second);
  SeenSpan next{now, now};
  if (held != nullptr) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t after_last = held->last == kMax ? kMax : held->last + 1;
    if (after_last >= now) next = SeenSpan{held->first, std::max(held->last, now)};
  }
  elements_.insert_or_assign(key, DataElement{type, std::any(next)});
  return held == nullptr;
}

void DataStore::forget_seen(Id id) {
  elements_.erase(key_of(id, type_id_of<SeenSpan>()));
}

std::optional<SeenSpan> DataStore::seen_span(Id id) const {
  const auto found = elements_.find(key_of(id, type_id_of<SeenSpan>()));
  if (found == elements_.end() || found->second.type != type_id_of<SeenSpan>())
    return std::nullopt;
  return std::any_cast<SeenSpan>(found->second.value);
}

}  // namespace tessaphon::gui
