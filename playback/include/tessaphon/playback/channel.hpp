#pragma once
// Single-producer single-consumer channels between the main thread and the audio side. Neither
// end ever blocks. The unbounded channel keeps the nodes its receiver has passed and reuses them
// for later sends, so once warm neither end allocates, and the receiver never frees anything.
// A send to a receiver that is gone fails and hands the value back to the sender.
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tessaphon::playback {

namespace detail {

template <typename T>
class UnboundedCore {
 public:
  UnboundedCore() : tail_(new Node), head_(tail_.load()), first_(head_), tail_copy_(head_) {}
  ~UnboundedCore() {
    Node* n = first_;
    while (n) {
      Node* next = n->next.load(std::memory_order_relaxed);
      delete n;
      n = next;
    }
  }
  UnboundedCore(const UnboundedCore&) = delete;
  UnboundedCore& operator=(const UnboundedCore&) = delete;

  void push(T value) {
    Node* n = take_node();
    n->value.emplace(std::move(value));
    n->next.store(nullptr, std::memory_order_relaxed);
    head_->next.store(n, std::memory_order_release);
    head_ = n;
  }

  std::optional<T> pop() {
    Node* tail = tail_.load(std::memory_order_relaxed);
    Node* next = tail->next.load(std::memory_order_acquire);
    if (!next) return std::nullopt;
    std::optional<T> out(std::move(*next->value));
    // What is left in the node is a moved-from value; it is destroyed when the producer reuses the
    // node, not here.
    tail_.store(next, std::memory_order_release);
    return out;
  }

  std::atomic<bool> receiver_alive{true};
  std::atomic<bool> sender_alive{true};

 private:
  struct Node {
    std::optional<T> value;
    std::atomic<Node*> next{nullptr};
  };

  Node* take_node() {
    if (first_ != tail_copy_) return recycle();
    tail_copy_ = tail_.load(std::memory_order_acquire);
    if (first_ != tail_copy_) return recycle();
    return new Node;
  }
  Node* recycle() {
    Node* n = first_;
    first_ = first_->next.load(std::memory_order_relaxed);
    n->value.reset();
    return n;
  }

  std::atomic<Node*> tail_;  // consumer: the last node taken
  Node* head_;               // producer: the last node pushed
  Node* first_;              // producer: the oldest node, reused once the consumer has passed it
  Node* tail_copy_;          // producer: the consumer's position as last read
};

template <typename T>
class BoundedCore {
 public:
  explicit BoundedCore(std::size_t capacity) : slots_(capacity) {}
  bool push(T& value) {
    const std::size_t w = write_.load(std::memory_order_relaxed);
    if (w - read_.load(std::memory_order_acquire) >= slots_.size()) return false;
    slots_[w % slots_.size()].emplace(std::move(value));
    write_.store(w + 1, std::memory_order_release);
    return true;
  }
  std::optional<T> pop() {
    const std::size_t r = read_.load(std::memory_order_relaxed);
    if (r == write_.load(std::memory_order_acquire)) return std::nullopt;
    std::optional<T> out(std::move(slots_[r % slots_.size()]));
    slots_[r % slots_.size()].reset();
    read_.store(r + 1, std::memory_order_release);
    return out;
  }
  std::atomic<bool> receiver_alive{true};

 private:
  std::vector<std::optional<T>> slots_;
  std::atomic<std::size_t> write_{0};
  std::atomic<std::size_t> read_{0};
};

}  // namespace detail

template <typename T>
class Receiver;

template <typename T>
class Sender {
 public:
  Sender() = default;
  Sender(Sender&&) noexcept = default;
  Sender& operator=(Sender&& other) noexcept {
    release();
    core_ = std::move(other.core_);
    return *this;
  }
  ~Sender() { release(); }
  // The value comes back when the receiver is gone, so that the caller decides where it dies.
  std::optional<T> send(T value) {
    if (!core_ || !core_->receiver_alive.load(std::memory_order_acquire)) return std::optional<T>(std::move(value));
    core_->push(std::move(value));
    return std::nullopt;
  }
  bool connected() const { return core_ && core_->receiver_alive.load(std::memory_order_acquire); }

 private:
  template <typename U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel();
  explicit Sender(std::shared_ptr<detail::UnboundedCore<T>> core) : core_(std::move(core)) {}
  void release() {
    if (core_) core_->sender_alive.store(false, std::memory_order_release);
    core_.reset();
  }
  std::shared_ptr<detail::UnboundedCore<T>> core_;
};

template <typename T>
class Receiver {
 public:
  Receiver() = default;
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    release();
    core_ = std::move(other.core_);
    return *this;
  }
  ~Receiver() { release(); }
  std::optional<T> try_receive() { return core_ ? core_->pop() : std::nullopt; }

 private:
  template <typename U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel();
  explicit Receiver(std::shared_ptr<detail::UnboundedCore<T>> core) : core_(std::move(core)) {}
  void release() {
    if (core_) core_->receiver_alive.store(false, std::memory_order_release);
    core_.reset();
  }
  std::shared_ptr<detail::UnboundedCore<T>> core_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto core = std::make_shared<detail::UnboundedCore<T>>();
  return {Sender<T>(core), Receiver<T>(core)};
}

// A channel of fixed capacity: a send to a full channel hands the value back.
template <typename T>
class BoundedSender {
 public:
  BoundedSender() = default;
  explicit BoundedSender(std::shared_ptr<detail::BoundedCore<T>> core) : core_(std::move(core)) {}
  std::optional<T> send(T value) {
    if (!core_ || !core_->receiver_alive.load(std::memory_order_acquire) || !core_->push(value))
      return std::optional<T>(std::move(value));
    return std::nullopt;
  }

 private:
  std::shared_ptr<detail::BoundedCore<T>> core_;
};

template <typename T>
class BoundedReceiver {
 public:
  BoundedReceiver() = default;
  explicit BoundedReceiver(std::shared_ptr<detail::BoundedCore<T>> core) : core_(std::move(core)) {}
  BoundedReceiver(BoundedReceiver&&) noexcept = default;
  BoundedReceiver& operator=(BoundedReceiver&& other) noexcept {
    if (core_) core_->receiver_alive.store(false);
    core_ = std::move(other.core_);
    return *this;
  }
  ~BoundedReceiver() {
    if (core_) core_->receiver_alive.store(false);
  }
  std::optional<T> try_receive() { return core_ ? core_->pop() : std::nullopt; }

 private:
  std::shared_ptr<detail::BoundedCore<T>> core_;
};

template <typename T>
std::pair<BoundedSender<T>, BoundedReceiver<T>> make_bounded_channel(std::size_t capacity) {
  auto core = std::make_shared<detail::BoundedCore<T>>(capacity);
  return {BoundedSender<T>(core), BoundedReceiver<T>(core)};
}

}  // namespace tessaphon::playback
