#pragma once
// The local control server: JSON requests, one per line, over TCP on 127.0.0.1. Connection
// threads hand each request to the UI thread through a bounded queue and write back the one
// answer the UI thread sends through the request's reply channel.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace tessaphon::app {

inline constexpr std::string_view control_log_target = "tessaphon::control_server";

// Requests that may wait in the control queue at once.
inline constexpr std::size_t control_queue_capacity = 16;
// Connections served at once; the next one is told "too many control connections".
inline constexpr unsigned max_control_connections = 16;
// The longest request line in bytes, without its line feed.
inline constexpr std::size_t max_control_line_bytes = 90'527'064;
// Arrays and objects nested deeper than this make a request line bad JSON.
inline constexpr std::size_t max_control_json_depth = 128;
// How long a connection waits for the UI thread's answer before it answers "timeout".
inline constexpr std::chrono::milliseconds control_reply_wait = std::chrono::seconds(90);

// Wakes an idle UI so that it runs a frame and drains the queue. Called from the server's
// threads, so it must be safe to call from any thread; an empty function wakes nothing.
using UiWakeHandle = std::function<void()>;

namespace detail {
struct ReplySlot;
struct ControlQueueState;
}  // namespace detail

// The sending end of a request's one-shot reply channel, held by the UI side. Sending never
// blocks. Dropping it unanswered tells the waiting connection that no answer will come.
class ControlReply {
 public:
  ControlReply() = default;  // sends nowhere
  explicit ControlReply(std::shared_ptr<detail::ReplySlot> slot);
  ControlReply(ControlReply&&) noexcept;
  ControlReply& operator=(ControlReply&&) noexcept;
  ControlReply(const ControlReply&) = delete;
  ControlReply& operator=(const ControlReply&) = delete;
  ~ControlReply();

  // Hands `value` to the waiting connection. False when nobody waits any more (the client's
  // wait ended or the connection closed) or the reply was already sent.
  bool send(nlohmann::json value);

 private:
  std::shared_ptr<detail::ReplySlot> slot_;
};

// The receiving end of a reply channel, kept by the connection that queued the request.
class ControlReplyReceiver {
 public:
  explicit ControlReplyReceiver(std::shared_ptr<detail::ReplySlot> slot);
  ControlReplyReceiver(ControlReplyReceiver&&) noexcept;
  ControlReplyReceiver& operator=(ControlReplyReceiver&&) noexcept;
  ControlReplyReceiver(const ControlReplyReceiver&) = delete;
  ControlReplyReceiver& operator=(const ControlReplyReceiver&) = delete;
  ~ControlReplyReceiver();

  // The answer, once it arrives within `wait`; nothing when the wait ends first or the sending
  // end was dropped without an answer.
  std::optional<nlohmann::json> wait_for(std::chrono::milliseconds wait);

 private:
  std::shared_ptr<detail::ReplySlot> slot_;
};

std::pair<ControlReply, ControlReplyReceiver> make_control_reply_channel();

// One queued request. The request's `id` stays with the connection, which adds it to the reply.
struct ControlRequest {
  ControlRequest(std::string method, nlohmann::json params, ControlReply reply);
  ControlRequest(ControlRequest&&) noexcept;
  ControlRequest& operator=(ControlRequest&&) noexcept;
  ~ControlRequest();

  std::string method;
  // Boxed so that this header needs only the JSON declarations; never null.
  std::unique_ptr<nlohmann::json> params;
  ControlReply reply;
};

enum class ControlSendResult { Queued, Full, Closed };

// A sending end of the control queue; every connection holds a copy.
class ControlSender {
 public:
  explicit ControlSender(std::shared_ptr<detail::ControlQueueState> state);

  // Never waits: a full queue or a dropped receiver refuses the request (which is dropped).
  ControlSendResult try_send(ControlRequest request);

 private:
  std::shared_ptr<detail::ControlQueueState> state_;
};

// The single receiving end of the control queue, owned by the desktop app and polled once per
// frame. Dropping it closes the queue: requests still in it are dropped unanswered, and the
// connections close at their next request.
class ControlReceiver {
 public:
  explicit ControlReceiver(std::shared_ptr<detail::ControlQueueState> state);
  ControlReceiver(ControlReceiver&&) noexcept;
  ControlReceiver& operator=(ControlReceiver&&) noexcept;
  ControlReceiver(const ControlReceiver&) = delete;
  ControlReceiver& operator=(const ControlReceiver&) = delete;
  ~ControlReceiver();

  // The oldest queued request, without waiting; nothing when the queue is empty.
  std::optional<ControlRequest> try_receive();

 private:
  std::shared_ptr<detail::ControlQueueState> state_;
};

std::pair<ControlSender, ControlReceiver> make_control_queue(std::size_t capacity);

// Binds 127.0.0.1:`port` (0 picks a free port), announces the bound port on standard output as
// "TESSAPHON_CONTROL_PORT=<port>" and starts the accept thread. Always gives the receiver; when
// the server cannot start, the failure is logged and the receiver never yields a request.
// `reply_wait` bounds each connection's wait for an answer.
ControlReceiver start_control_server(std::uint16_t port, UiWakeHandle wake,
                                     std::chrono::milliseconds reply_wait = control_reply_wait);

}  // namespace tessaphon::app
