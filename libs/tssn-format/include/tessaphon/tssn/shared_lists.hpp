#pragma once
// The two big lists of the session model, made cheap to copy. Every command edits a copy of the
// session while undo steps, the saved baseline and playback keep the original, so a copy shares
// whatever it does not change:
// - `SharedItems<T>` (the track list) shares each element: copying the list copies pointers, and
//   writing an element first copies that element alone when another list still holds it.
// - `SharedVector<T>` (a playlist's clips) shares the whole array: a copy costs one pointer, and
//   the first write copies the array when another holder exists.
// Reading through a const reference never copies. Writable access (a non-const `operator[]`,
// `begin`, `front`, ...) makes the part it reaches private first, so code that only reads should
// read through a const reference; otherwise it pays for copies it never needed.
//
// Sharing is safe across threads as long as a list that other threads can see is never written:
// the engine writes only its own private session, and a part whose only holder is that session
// cannot gain another holder behind its back.
#include <algorithm>
#include <atomic>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessaphon::tssn {

// Whether `p` is the only holder of its object, so that the object may be written in place. The
// fence orders whatever a former holder did with the object (on another thread, before it dropped
// its holder) before our writes.
template <class P>
bool sole_holder(const P& p) {
  if (p.use_count() != 1) return false;
  std::atomic_thread_fence(std::memory_order_acquire);
  return true;
}

// A vector whose array is shared between copies until one of them writes.
template <class T>
class SharedVector {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  SharedVector() = default;
  SharedVector(std::vector<T> items)  // NOLINT: a plain vector stands for its shared form
      : data_(items.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(items))) {}
  SharedVector(std::initializer_list<T> items) : SharedVector(std::vector<T>(items)) {}
  template <std::input_iterator It>
  SharedVector(It first, It last) : SharedVector(std::vector<T>(first, last)) {}

  // The elements, read only; never copies.
  const std::vector<T>& get() const { return data_ ? *data_ : empty_vector(); }
  operator const std::vector<T>&() const { return get(); }  // NOLINT: reads like the vector it is
  // Whether `mut` would hand out the array without copying it first.
  bool writable_in_place() const { return !data_ || sole_holder(data_); }
  // The elements for writing: the array is copied first when another holder shares it.
  std::vector<T>& mut() {
    if (!data_) {
      data_ = std::make_shared<std::vector<T>>();
    } else if (!sole_holder(data_)) {
      data_ = std::make_shared<std::vector<T>>(*data_);
    }
    return *data_;
  }

  size_type size() const { return get().size(); }
  bool empty() const { return get().empty(); }
  const T* data() const { return get().data(); }
  const T& operator[](size_type i) const { return get()[i]; }
  const T& at(size_type i) const { return get().at(i); }
  const T& front() const { return get().front(); }
  const T& back() const { return get().back(); }
  const_iterator begin() const { return get().begin(); }
  const_iterator end() const { return get().end(); }
  const_iterator cbegin() const { return get().begin(); }
  const_iterator cend() const { return get().end(); }

  T& operator[](size_type i) { return mut()[i]; }
  T& at(size_type i) { return mut().at(i); }
  T& front() { return mut().front(); }
  T& back() { return mut().back(); }
  iterator begin() { return mut().begin(); }
  iterator end() { return mut().end(); }

  void reserve(size_type n) { mut().reserve(n); }
  void resize(size_type n) { mut().resize(n); }
  void clear() { data_.reset(); }
  void push_back(const T& value) { mut().push_back(value); }
  void push_back(T&& value) { mut().push_back(std::move(value)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return mut().emplace_back(std::forward<Args>(args)...);
  }
  void pop_back() { mut().pop_back(); }
  // Positions may come from either the shared or the private array: they are taken as offsets
  // before the array is made private.
  iterator insert(const_iterator pos, T value) {
    const auto at = offset(pos);
    auto& v = mut();
    return v.insert(v.begin() + at, std::move(value));
  }
  template <std::input_iterator It>
  iterator insert(const_iterator pos, It first, It last) {
    const auto at = offset(pos);
    auto& v = mut();
    return v.insert(v.begin() + at, first, last);
  }
  iterator insert(const_iterator pos, std::initializer_list<T> values) {
    return insert(pos, values.begin(), values.end());
  }
  iterator erase(const_iterator pos) {
    const auto at = offset(pos);
    auto& v = mut();
    return v.erase(v.begin() + at);
  }
  iterator erase(const_iterator first, const_iterator last) {
    const auto from = offset(first);
    const auto to = offset(last);
    auto& v = mut();
    return v.erase(v.begin() + from, v.begin() + to);
  }

  // Removes the elements `test` accepts; the array is made private only when one goes.
  template <class Test>
  friend size_type erase_if(SharedVector& list, Test test) {
    const auto& read = list.get();
    if (std::none_of(read.begin(), read.end(), test)) return 0;
    return std::erase_if(list.mut(), test);
  }

  // The same array is equal without a look at its elements.
  friend bool operator==(const SharedVector& a, const SharedVector& b) {
    return a.data_ == b.data_ || a.get() == b.get();
  }

 private:
  static const std::vector<T>& empty_vector() {
    static const std::vector<T> none;
    return none;
  }
  // `pos` as an offset into whichever array it points into: the private one when the array is
  // already ours, else the shared one (which the private copy will mirror).
  difference_type offset(const_iterator pos) const { return pos - get().begin(); }

  std::shared_ptr<std::vector<T>> data_;
};

// A vector of elements each shared between copies until one of them writes that element.
template <class T>
class SharedItems {
  using Slot = std::shared_ptr<T>;
  using Slots = std::vector<Slot>;

  template <bool Const>
  class Iter {
    using Base =
        std::conditional_t<Const, typename Slots::const_iterator, typename Slots::iterator>;

   public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<Const, const T&, T&>;
    using pointer = std::conditional_t<Const, const T*, T*>;

    Iter() = default;
    explicit Iter(Base base) : base_(base) {}
    template <bool C = Const>
    requires C Iter(const Iter<false>& other)
        : base_(other.base()) {}  // NOLINT: writable to read-only

    // A writable element is made private as it is reached.
    reference operator*() const {
      if constexpr (Const) {
        return **base_;
      } else {
        return SharedItems::own(*base_);
      }
    }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }

    Iter& operator++() {
      ++base_;
      return *this;
    }
    Iter operator++(int) {
      Iter old = *this;
      ++base_;
      return old;
    }
    Iter& operator--() {
      --base_;
      return *this;
    }
    Iter operator--(int) {
      Iter old = *this;
      --base_;
      return old;
    }
    Iter& operator+=(difference_type n) {
      base_ += n;
      return *this;
    }
    Iter& operator-=(difference_type n) {
      base_ -= n;
      return *this;
    }
    friend Iter operator+(Iter it, difference_type n) { return it += n; }
    friend Iter operator+(difference_type n, Iter it) { return it += n; }
    friend Iter operator-(Iter it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iter& a, const Iter& b) { return a.base_ - b.base_; }
    friend bool operator==(const Iter& a, const Iter& b) { return a.base_ == b.base_; }
    friend auto operator<=>(const Iter& a, const Iter& b) { return a.base_ <=> b.base_; }

    const Base& base() const { return base_; }

   private:
    Base base_{};
  };

 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  SharedItems() = default;
  SharedItems(std::vector<T> items) {  // NOLINT: a plain vector stands for its shared form
    slots_.reserve(items.size());
    for (T& item : items) slots_.push_back(std::make_shared<T>(std::move(item)));
  }
  explicit SharedItems(size_type n) { resize(n); }
  SharedItems(std::initializer_list<T> items) : SharedItems(std::vector<T>(items)) {}
  template <std::input_iterator It>
  SharedItems(It first, It last) : SharedItems(std::vector<T>(first, last)) {}

  size_type size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  const T& operator[](size_type i) const { return *slots_[i]; }
  const T& at(size_type i) const { return *slots_.at(i); }
  const T& front() const { return *slots_.front(); }
  const T& back() const { return *slots_.back(); }
  const_iterator begin() const { return const_iterator(slots_.cbegin()); }
  const_iterator end() const { return const_iterator(slots_.cend()); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  T& operator[](size_type i) { return own(slots_[i]); }
  T& at(size_type i) { return own(slots_.at(i)); }
  T& front() { return own(slots_.front()); }
  T& back() { return own(slots_.back()); }
  // Walking writable iterators makes private only the elements they reach.
  iterator begin() { return iterator(slots_.begin()); }
  iterator end() { return iterator(slots_.end()); }

  void reserve(size_type n) { slots_.reserve(n); }
  void clear() { slots_.clear(); }
  void push_back(T value) { slots_.push_back(std::make_shared<T>(std::move(value))); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return *slots_.emplace_back(std::make_shared<T>(std::forward<Args>(args)...));
  }
  void pop_back() { slots_.pop_back(); }
  void resize(size_type n) {
    if (n < slots_.size()) {
      slots_.resize(n);
    } else {
      while (slots_.size() < n) slots_.push_back(std::make_shared<T>());
    }
  }
  iterator insert(const_iterator pos, T value) {
    return iterator(slots_.insert(pos.base(), std::make_shared<T>(std::move(value))));
  }
  template <std::input_iterator It>
  iterator insert(const_iterator pos, It first, It last) {
    const auto at = pos.base() - slots_.cbegin();
    Slots added;
    for (; first != last; ++first) added.push_back(std::make_shared<T>(*first));
    slots_.insert(pos.base(), std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
    return begin() + at;
  }
  iterator insert(const_iterator pos, std::initializer_list<T> values) {
    return insert(pos, values.begin(), values.end());
  }
  iterator erase(const_iterator pos) { return iterator(slots_.erase(pos.base())); }
  iterator erase(const_iterator first, const_iterator last) {
    return iterator(slots_.erase(first.base(), last.base()));
  }
  // Removes the elements `test` accepts, reading each without making it private; gives how many.
  template <class Test>
  size_type erase_if(Test&& test) {
    return std::erase_if(slots_, [&test](const Slot& slot) { return test(std::as_const(*slot)); });
  }
  // The first element `test` accepts, or null. Every element is read without being made private;
  // the writable form makes the one found private.
  template <class Test>
  const T* find_if(Test&& test) const {
    const auto at = std::find_if(slots_.begin(), slots_.end(),
                                 [&test](const Slot& slot) { return test(std::as_const(*slot)); });
    return at == slots_.end() ? nullptr : &**at;
  }
  template <class Test>
  T* find_if(Test&& test) {
    const auto at = std::find_if(slots_.begin(), slots_.end(),
                                 [&test](const Slot& slot) { return test(std::as_const(*slot)); });
    return at == slots_.end() ? nullptr : &own(*at);
  }

  template <class Test>
  friend size_type erase_if(SharedItems& list, Test&& test) {
    return list.erase_if(std::forward<Test>(test));
  }
  // Orders the elements by moving the holders, so nothing is copied.
  template <class Less>
  void stable_sort(Less&& less) {
    std::stable_sort(slots_.begin(), slots_.end(), [&less](const Slot& a, const Slot& b) {
      return less(std::as_const(*a), std::as_const(*b));
    });
  }

  // Whether element `i` of both lists is the very same shared object.
  bool shares(size_type i, const SharedItems& other, size_type j) const {
    return slots_[i] == other.slots_[j];
  }

  // Elements shared by both lists are equal without a look at them.
  friend bool operator==(const SharedItems& a, const SharedItems& b) {
    if (a.size() != b.size()) return false;
    for (size_type i = 0; i < a.size(); ++i) {
      if (a.slots_[i] != b.slots_[i] && !(*a.slots_[i] == *b.slots_[i])) return false;
    }
    return true;
  }

 private:
  static T& own(Slot& slot) {
    if (!sole_holder(slot)) slot = std::make_shared<T>(std::as_const(*slot));
    return *slot;
  }

  Slots slots_;
};

}  // namespace tessaphon::tssn
