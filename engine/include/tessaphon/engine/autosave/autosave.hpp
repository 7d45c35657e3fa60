#pragma once
// The autosave thread "tessaphon-autosave": it writes snapshots of the open session into the
// running instance's own autosave store, at most one write pass a second, so a crash loses
// little. The main thread never waits for it unless it flushes.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "tessaphon/engine/autosave/autosave_store.hpp"
#include "tessaphon/engine/io/recording_note.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// The thread's answer to a flush: success or the last pass's error text.
using AutosaveReply = std::expected<void, std::string>;

// One answer handed from the thread to a waiting flush; closed unanswered when the thread drops
// the message.
struct AutosaveReplySlot {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<AutosaveReply> answer;
  bool closed = false;
  void send(AutosaveReply reply);
  void close();
};

struct AutosaveMessage {
  // The session to write next; a newer snapshot replaces one not yet written.
  struct Snapshot {
    std::optional<Recording> recording;
    std::optional<std::filesystem::path> session_path;
    std::shared_ptr<const tssn::Session> session;
  };
  // The store is no longer needed: kept for recovery (after writing what is pending) or deleted.
  struct Finish {
    bool keep = false;
  };
  // Write what is pending now and answer with the outcome.
  struct Flush {
    std::shared_ptr<AutosaveReplySlot> reply;
  };
  std::variant<Snapshot, Finish, Flush> body;
};

// The queue between the application and the thread: unbounded, closed when the handle goes.
struct AutosaveChannel {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<AutosaveMessage> queue;
  bool closed = false;
};

// The text slot where the thread leaves the error of each failed pass for the application.
struct AutosaveErrorSlot {
  std::mutex mutex;
  std::optional<std::string> text;
};

// Held by the application. Dropping it closes the channel; the thread then writes what is
// pending, releases its store's lock (the folder stays) and ends, and the drop waits for that.
class AutosaveHandle {
 public:
  AutosaveHandle() = default;
  AutosaveHandle(AutosaveHandle&&) noexcept = default;
  AutosaveHandle& operator=(AutosaveHandle&& other) noexcept;
  ~AutosaveHandle();

  std::shared_ptr<AutosaveChannel> sender;
  std::shared_ptr<AutosaveErrorSlot> error_slot = std::make_shared<AutosaveErrorSlot>();
  std::optional<std::thread> thread;

 private:
  void stop();
};

// The thread's state.
struct AutosaveWorker {
  std::optional<AutosaveMessage::Snapshot> pending;
  std::filesystem::path root;
  std::optional<AutosaveStore> store;
  std::optional<std::string> last_error;
  std::optional<std::chrono::steady_clock::time_point> last_write_start;
  std::shared_ptr<AutosaveErrorSlot> error_slot;
  // Called from the thread after every pass that wrote or failed, and when the thread ends, so
  // that an idle UI shows the outcome; may be empty.
  std::function<void()> finished;
};

inline constexpr std::string_view kAutosaveStopped = "the autosave thread stopped";

// Starts the thread on the `Autosave` root folder; `finished` becomes the worker's. When it
// cannot start, the handle has no thread and a closed channel, and "the autosave thread
// stopped: <reason>" is reported.
AutosaveHandle spawn_autosave(const std::filesystem::path& root,
                              std::function<void()> finished = {});

// Queues a message without blocking; with the thread gone, reports "the autosave thread stopped".
void autosave_send(AutosaveHandle& handle, AutosaveMessage message);

// Writes what is pending and waits for the outcome. An error is taken out of the error slot
// as well, so it is shown once.
AutosaveReply autosave_flush(AutosaveHandle& handle);

// The error text the thread left, taken out of the slot.
std::optional<std::string> take_autosave_error(AutosaveHandle& handle);

// Logs "autosave failed: <text>" and leaves the text in the slot for the application.
void report_autosave_error(AutosaveErrorSlot& slot, std::string text);

// One write pass of the worker: the pending snapshot, if any, into its store. Exposed for the
// thread and its tests.
void autosave_write_pass(AutosaveWorker& worker);

}  // namespace tessaphon::engine
