// The two channels between the control server's threads and the UI thread: the bounded request
// queue and the one-shot reply of each request.
#include <condition_variable>
#include <deque>
#include <mutex>

#include <nlohmann/json.hpp>

#include "control_server.hpp"

namespace tessaphon::app {

namespace detail {

struct ReplySlot {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<nlohmann::json> value;
  bool sender_gone = false;
  bool receiver_gone = false;
};

struct ControlQueueState {
  explicit ControlQueueState(std::size_t capacity) : capacity(capacity) {}
  std::mutex mutex;
  std::deque<ControlRequest> requests;
  const std::size_t capacity;
  bool receiver_alive = true;
};

}  // namespace detail

namespace {

// Marks the sending end gone, so a waiting receiver stops waiting for an answer.
void release_sender(std::shared_ptr<detail::ReplySlot>& slot) {
  if (!slot) return;
  {
    std::lock_guard lock(slot->mutex);
    slot->sender_gone = true;
  }
  slot->changed.notify_all();
  slot.reset();
}

void release_receiver(std::shared_ptr<detail::ReplySlot>& slot) {
  if (!slot) return;
  std::optional<nlohmann::json> unread;
  {
    std::lock_guard lock(slot->mutex);
    slot->receiver_gone = true;
    unread = std::move(slot->value);
  }
  slot.reset();
}

// Closes the queue for its senders and drops what is still queued; the dropped replies end
// their connections' waits. The requests are destroyed outside the queue's lock.
void close_queue(std::shared_ptr<detail::ControlQueueState>& state) {
  if (!state) return;
  std::deque<ControlRequest> dropped;
  {
    std::lock_guard lock(state->mutex);
    state->receiver_alive = false;
    dropped.swap(state->requests);
  }
  state.reset();
}

}  // namespace

ControlReply::ControlReply(std::shared_ptr<detail::ReplySlot> slot) : slot_(std::move(slot)) {}
ControlReply::ControlReply(ControlReply&& other) noexcept = default;
ControlReply& ControlReply::operator=(ControlReply&& other) noexcept {
  if (this != &other) {
    release_sender(slot_);
    slot_ = std::move(other.slot_);
  }
  return *this;
}
ControlReply::~ControlReply() {
  release_sender(slot_);
}

bool ControlReply::send(nlohmann::json value) {
  if (!slot_) return false;
  // The value and the sender's end are handed over in one step: the UI thread sends many
  // replies a frame, and each lock taken here may be one the waiting connection contends for.
  std::shared_ptr<detail::ReplySlot> slot = std::move(slot_);
  bool delivered = false;
  {
    std::lock_guard lock(slot->mutex);
    if (!slot->receiver_gone) {
      slot->value = std::move(value);
      delivered = true;
    }
    slot->sender_gone = true;
  }
  // Only the connection that queued the request waits on its slot.
  slot->changed.notify_one();
  return delivered;
}

ControlReplyReceiver::ControlReplyReceiver(std::shared_ptr<detail::ReplySlot> slot)
    : slot_(std::move(slot)) {}
ControlReplyReceiver::ControlReplyReceiver(ControlReplyReceiver&& other) noexcept = default;
ControlReplyReceiver& ControlReplyReceiver::operator=(ControlReplyReceiver&& other) noexcept {
  if (this != &other) {
    release_receiver(slot_);
    slot_ = std::move(other.slot_);
  }
  return *this;
}
ControlReplyReceiver::~ControlReplyReceiver() {
  release_receiver(slot_);
}

std::optional<nlohmann::json> ControlReplyReceiver::wait_for(std::chrono::milliseconds wait) {
  if (!slot_) return std::nullopt;
  std::unique_lock lock(slot_->mutex);
  slot_->changed.wait_for(lock, wait, [&] { return slot_->value || slot_->sender_gone; });
  std::optional<nlohmann::json> value = std::move(slot_->value);
  slot_->value.reset();
  return value;
}

std::pair<ControlReply, ControlReplyReceiver> make_control_reply_channel() {
  auto slot = std::make_shared<detail::ReplySlot>();
  return {ControlReply(slot), ControlReplyReceiver(slot)};
}

ControlRequest::ControlRequest(std::string method, nlohmann::json params, ControlReply reply)
    : method(std::move(method)),
      params(std::make_unique<nlohmann::json>(std::move(params))),
      reply(std::move(reply)) {}
ControlRequest::ControlRequest(ControlRequest&&) noexcept = default;
ControlRequest& ControlRequest::operator=(ControlRequest&&) noexcept = default;
ControlRequest::~ControlRequest() = default;

ControlSender::ControlSender(std::shared_ptr<detail::ControlQueueState> state)
    : state_(std::move(state)) {}

ControlSendResult ControlSender::try_send(ControlRequest request) {
  if (!state_) return ControlSendResult::Closed;
  std::lock_guard lock(state_->mutex);
  if (!state_->receiver_alive) return ControlSendResult::Closed;
  if (state_->requests.size() >= state_->capacity) return ControlSendResult::Full;
  state_->requests.push_back(std::move(request));
  return ControlSendResult::Queued;
}

ControlReceiver::ControlReceiver(std::shared_ptr<detail::ControlQueueState> state)
    : state_(std::move(state)) {}
ControlReceiver::ControlReceiver(ControlReceiver&& other) noexcept = default;
ControlReceiver& ControlReceiver::operator=(ControlReceiver&& other) noexcept {
  if (this != &other) {
    close_queue(state_);
    state_ = std::move(other.state_);
  }
  return *this;
}
ControlReceiver::~ControlReceiver() {
  close_queue(state_);
}

std::optional<ControlRequest> ControlReceiver::try_receive() {
  if (!state_) return std::nullopt;
  std::lock_guard lock(state_->mutex);
  if (state_->requests.empty()) return std::nullopt;
  ControlRequest request = std::move(state_->requests.front());
  state_->requests.pop_front();
  return request;
}

std::pair<ControlSender, ControlReceiver> make_control_queue(std::size_t capacity) {
  auto state = std::make_shared<detail::ControlQueueState>(capacity);
  return {ControlSender(state), ControlReceiver(state)};
}

}  // namespace tessaphon::app
