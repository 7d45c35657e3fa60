#pragma once
// Values kept between passes under an id and their type: the context's per-id data store.
#include <any>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "tessaphon/gui/id.hpp"
#include "tessaphon/gui/type_id.hpp"

namespace tessaphon::gui {

// A stored value with its type identity. Values live only as long as the program: the store is
// never written to disk.
struct DataElement {
  TypeId type;
  std::any value;
};

// The first and the last pass of an id's current unbroken run of passes in which it was seen.
struct SeenSpan {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  friend bool operator==(const SeenSpan&, const SeenSpan&) = default;
};

// Not locked: the context guards it. Elements are keyed by the id and the type folded into one
// word; two pairs that fold alike meet, and a read then finds a foreign type, which counts as
// absent and is thrown away.
class DataStore {
 public:
  static std::uint64_t key_of(Id id, TypeId type) { return id.value ^ type.low; }

  // The element under the key, taken out of the store.
  std::optional<DataElement> remove(std::uint64_t key);
  // Stores an element, giving back the one it replaced so that the caller may destroy it after
  // releasing its lock.
  std::optional<DataElement> put(std::uint64_t key, DataElement element);

  template <typename T>
  std::optional<DataElement> insert(Id id, T value) {
    constexpr TypeId type = type_id_of<T>();
    return put(key_of(id, type), DataElement{type, std::any(std::move(value))});
  }

  // Records that `id` was seen in pass `now`; true only when no span was kept for it.
  bool note_seen(Id id, std::uint64_t now);
  void forget_seen(Id id);
  std::optional<SeenSpan> seen_span(Id id) const;

  std::size_t size() const { return elements_.size(); }
  // The element under the key, left in place; null when there is none.
  const DataElement* find(std::uint64_t key) const {
    const auto it = elements_.find(key);
    return it == elements_.end() ? nullptr : &it->second;
  }

 private:
  std::unordered_map<std::uint64_t, DataElement> elements_;
};

// The value of type T in an element taken out of the store, or none for another type.
template <typename T>
T* element_value(DataElement& element) {
  if (element.type != type_id_of<T>()) return nullptr;
  return std::any_cast<T>(&element.value);
}

}  // namespace tessaphon::gui
