#pragma once
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tessaphon::time {

// A list of map events kept together with a list derived from them, which
// `Indexer::build(events, derived)` computes. The events are read freely but change only by
// assignment or through `edit`, and both rebuild the derived list, so it always describes the
// events it sits beside. Equality looks at the events alone.
template <class Event, class Indexer>
class IndexedEvents {
 public:
  using value_type = Event;
  using Entry = typename Indexer::Entry;
  using const_iterator = typename std::vector<Event>::const_iterator;
  using iterator = const_iterator;

  IndexedEvents() = default;  // no events, and nothing derived from them
  IndexedEvents(std::vector<Event> events) : events_(std::move(events)) { rebuild(); }
  IndexedEvents(std::initializer_list<Event> events) : events_(events) { rebuild(); }

  // Hands the events to `change` to edit in place, then rebuilds the derived list.
  template <class Change>
  void edit(Change&& change) {
    std::forward<Change>(change)(events_);
    rebuild();
  }

  const std::vector<Event>& events() const { return events_; }
  const std::vector<Entry>& index() const { return index_; }

  std::size_t size() const { return events_.size(); }
  bool empty() const { return events_.empty(); }
  const Event& operator[](std::size_t i) const { return events_[i]; }
  const Event& front() const { return events_.front(); }
  const Event& back() const { return events_.back(); }
  const_iterator begin() const { return events_.begin(); }
  const_iterator end() const { return events_.end(); }

  friend bool operator==(const IndexedEvents& a, const IndexedEvents& b) {
    return a.events_ == b.events_;
  }
  friend bool operator==(const IndexedEvents& a, const std::vector<Event>& b) {
    return a.events_ == b;
  }

 private:
  void rebuild() { Indexer::build(events_, index_); }

  std::vector<Event> events_;
  std::vector<Entry> index_;
};

}  // namespace tessaphon::time
