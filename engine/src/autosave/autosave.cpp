#include "tessaphon/engine/autosave/autosave.hpp"

#include <sys/stat.h>

#include <exception>
#include <map>
#include <set>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "tessaphon/audio/encode_audio_file.hpp"
#include "tessaphon/base/thread_name.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/session/text_filters.hpp"
#include "tessaphon/log/log.hpp"
#include "tessaphon/tssn/text_limits.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "tessaphon_engine::autosave";
constexpr auto kPassInterval = std::chrono::seconds(1);

using Clock = std::chrono::steady_clock;

bool names_regular_file(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder that relative source paths are read against, made absolute without resolving
// links.
std::optional<fs::path> session_folder(const std::optional<fs::path>& session_path) {
  if (!session_path || session_path->parent_path().empty()) return std::nullopt;
  std::error_code error;
  fs::path folder = fs::absolute(session_path->parent_path(), error);
  if (error) return session_path->parent_path();
  return folder;
}

// The store's `origin`: the session file's path, absolute so that a recovery started from
// another working folder finds (and later saves to) the same file.
std::string origin_text(const std::optional<fs::path>& session_path) {
  if (!session_path || session_path->empty()) return {};
  std::error_code error;
  const fs::path absolute = fs::absolute(*session_path, error);
  return error ? session_path->native() : absolute.native();
}

struct AudioToWrite {
  std::string name;
  std::shared_ptr<const tssn::SourceAudio> audio;
};

using WrittenAudio = decltype(AutosaveStore::written_audio);

std::expected<void, std::string> write_audio_files(const fs::path& audio_folder, const std::vector<AudioToWrite>& list) {
  audio::EncodeOptions settings;
  settings.bit_depth = audio::BitDepth::Float32;
  for (const auto& item : list) {
    const audio::AudioBuffer buffer{item.audio->channels, item.audio->sample_rate};
    const auto bytes = audio::encode_audio_file(buffer, settings);
    if (!bytes) return std::unexpected(audio::fmt_audio_error(bytes.error()));
    if (auto made = create_folders(audio_folder, 0700); !made) {
      return std::unexpected(fmt::format("{}: {}", audio_folder.native(), made.error().message));
    }
    const fs::path file = audio_folder / item.name;
    const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (auto written = write_file_synced(file, view); !written) {
      return std::unexpected(fmt::format("{}: {}", file.native(), written.error().message));
    }
  }
  return {};
}

std::expected<void, std::string> write_snapshot(AutosaveWorker& worker, const AutosaveMessage::Snapshot& snapshot) {
  if (!worker.store) {
    auto store = create_autosave_store(worker.root, snapshot.session->name);
    if (!store) return std::unexpected(std::move(store.error()));
    worker.store = std::move(*store);
  }
  AutosaveStore& store = *worker.store;
  const std::optional<fs::path> folder = session_folder(snapshot.session_path);
  const fs::path audio_folder = store.folder / kStoreAudioFolder;

  // The snapshot is shared with the main thread; only this copy changes.
  tssn::Session copy = *snapshot.session;
  WrittenAudio written;
  std::map<const tssn::SourceAudio*, std::string> names_by_buffer;
  std::vector<AudioToWrite> to_write;
  std::uint64_t counter = store.next_file_number;
  for (auto& source : copy.sources) {
    const auto found = copy.source_audio.find(source.id);
    const std::shared_ptr<const tssn::SourceAudio> audio =
        found == copy.source_audio.end() ? nullptr : found->second;
    std::optional<fs::path> full;
    if (source.path.starts_with('/')) {
      full = fs::path(source.path);
    } else if (folder) {
      full = *folder / source.path;
    }
    if (full && (!audio || (!source.unsaved && names_regular_file(*full)))) {
      source.path = base::to_utf8_lossy(full->native());
      continue;
    }
    if (!full && !audio) continue;
    // The audio exists only in memory, the source is unsaved or its file is gone: keep a copy.
    std::string name;
    const auto old = store.written_audio.find(source.id);
    if (old != store.written_audio.end() && old->second.first.lock() == audio) {
      name = old->second.second;
    } else if (const auto shared = names_by_buffer.find(audio.get()); shared != names_by_buffer.end()) {
      name = shared->second;  // sources that share one buffer share one file
    } else {
      name = fmt::format("{} {}.wav", sanitize_file_stem(source.name), counter++);
      to_write.push_back({name, audio});
    }
    source.path = (audio_folder / name).native();
    source.unsaved = true;
    names_by_buffer[audio.get()] = name;
    written[source.id] = {audio, name};
  }

  auto document = tssn::session_to_text(copy, "the autosave", tssn::kSessionTextLimit);
  if (!document) return std::unexpected(std::move(document.error()));
  store.next_file_number = counter;
  if (auto files = write_audio_files(audio_folder, to_write); !files) return files;
  if (auto origin = replace_file(store.folder / kStoreOriginFile, origin_text(snapshot.session_path)); !origin) {
    return origin;
  }
  if (auto saved = replace_file(store.folder / kStoreSessionFile, *document); !saved) return saved;

  std::set<std::string> in_use;
  for (const auto& [id, entry] : written) in_use.insert(entry.second);
  for (const auto& [id, entry] : store.written_audio) {
    if (!in_use.contains(entry.second)) {
      std::error_code ignored;
      fs::remove(audio_folder / entry.second, ignored);
    }
  }
  store.written_audio = std::move(written);

  const fs::path note_path = store.folder / kStoreRecordingFile;
  if (snapshot.recording) {
    auto note = recording_json_text(*snapshot.recording);
    if (!note) return std::unexpected(std::move(note.error()));
    if (auto replaced = replace_file(note_path, *note); !replaced) return replaced;
    store.recording_note_written = true;
  } else {
    if (store.recording_note_written) {
      std::error_code ignored;
      fs::remove(note_path, ignored);
    }
    store.recording_note_written = false;
  }
  return {};
}

void finish_store(AutosaveWorker& worker, bool keep) {
  if (keep) autosave_write_pass(worker);
  worker.pending.reset();
  worker.last_error.reset();
  if (worker.store) {
    close_autosave_store(std::move(*worker.store), keep);
    worker.store.reset();
  }
}

// Takes the next message within the wait the worker's state allows. Returns false with `timed_out`
// when the time was up, and false without it when the channel is closed and empty.
bool receive(AutosaveChannel& channel, const AutosaveWorker& worker, AutosaveMessage& out, bool& timed_out) {
  std::unique_lock lock(channel.mutex);
  timed_out = false;
  const auto ready = [&] { return !channel.queue.empty() || channel.closed; };
  if (!worker.pending) {
    channel.arrived.wait(lock, ready);
  } else if (!worker.last_write_start) {
    // The first snapshot is written as soon as the queue is empty.
  } else {
    channel.arrived.wait_until(lock, *worker.last_write_start + kPassInterval, ready);
  }
  if (!channel.queue.empty()) {
    out = std::move(channel.queue.front());
    channel.queue.pop_front();
    return true;
  }
  timed_out = !channel.closed;
  return false;
}

void autosave_run(AutosaveWorker worker, const std::shared_ptr<AutosaveChannel>& channel) {
  base::set_current_thread_name("tessaphon-autosave");
  for (;;) {
    AutosaveMessage message;
    bool timed_out = false;
    if (!receive(*channel, worker, message, timed_out)) {
      autosave_write_pass(worker);
      if (timed_out) continue;
      return;  // every sender is gone; the store's lock goes with the worker, its folder stays
    }
    if (auto* snapshot = std::get_if<AutosaveMessage::Snapshot>(&message.body)) {
      worker.pending = std::move(*snapshot);
    } else if (const auto* finish = std::get_if<AutosaveMessage::Finish>(&message.body)) {
      finish_store(worker, finish->keep);
    } else if (auto* flush = std::get_if<AutosaveMessage::Flush>(&message.body)) {
      autosave_write_pass(worker);
      if (flush->reply) {
        flush->reply->send(worker.last_error ? AutosaveReply(std::unexpected(*worker.last_error)) : AutosaveReply());
      }
    }
  }
}

// Closes the channel and answers every flush still queued, so no caller waits for a thread
// that is gone.
void close_channel(AutosaveChannel& channel) {
  std::deque<AutosaveMessage> left;
  {
    std::lock_guard lock(channel.mutex);
    channel.closed = true;
    left.swap(channel.queue);
  }
  channel.arrived.notify_all();
  for (auto& message : left) {
    if (auto* flush = std::get_if<AutosaveMessage::Flush>(&message.body); flush && flush->reply) flush->reply->close();
  }
}

}  // namespace

void AutosaveReplySlot::send(AutosaveReply reply) {
  {
    std::lock_guard lock(mutex);
    answer = std::move(reply);
  }
  ready.notify_all();
}

void AutosaveReplySlot::close() {
  {
    std::lock_guard lock(mutex);
    closed = true;
  }
  ready.notify_all();
}

AutosaveHandle& AutosaveHandle::operator=(AutosaveHandle&& other) noexcept {
  if (this != &other) {
    stop();
    sender = std::move(other.sender);
    error_slot = std::move(other.error_slot);
    thread = std::move(other.thread);
  }
  return *this;
}

AutosaveHandle::~AutosaveHandle() { stop(); }

void AutosaveHandle::stop() {
  if (sender) {
    std::lock_guard lock(sender->mutex);
    sender->closed = true;
  }
  if (sender) sender->arrived.notify_all();
  if (thread && thread->joinable()) thread->join();
  thread.reset();
  sender.reset();
}

void report_autosave_error(AutosaveErrorSlot& slot, std::string text) {
  log::warn(kLogTarget, "autosave failed: {}", text);
  std::lock_guard lock(slot.mutex);
  slot.text = std::move(text);
}

void autosave_write_pass(AutosaveWorker& worker) {
  if (!worker.pending) return;
  AutosaveMessage::Snapshot snapshot = std::move(*worker.pending);
  worker.pending.reset();
  worker.last_write_start = Clock::now();
  std::expected<void, std::string> outcome;
  try {
    outcome = write_snapshot(worker, snapshot);
  } catch (const std::exception& e) {
    log::error(kLogTarget, "autosave write pass: {}", e.what());
    outcome = std::unexpected(std::string("internal error (see the log)"));
  }
  if (outcome) {
    worker.last_error.reset();
  } else {
    worker.last_error = outcome.error();
    if (worker.error_slot) report_autosave_error(*worker.error_slot, std::move(outcome.error()));
  }
  if (worker.finished) worker.finished();
}

AutosaveHandle spawn_autosave(const fs::path& root, std::function<void()> finished) {
  AutosaveHandle handle;
  handle.sender = std::make_shared<AutosaveChannel>();
  AutosaveWorker worker;
  worker.root = root;
  worker.error_slot = handle.error_slot;
  worker.finished = finished;
  try {
    handle.thread.emplace([worker = std::move(worker), channel = handle.sender,
                           finished = std::move(finished)]() mutable {
      try {
        autosave_run(std::move(worker), channel);
      } catch (const std::exception& e) {
        log::error(kLogTarget, "the autosave thread ended: {}", e.what());
      }
      close_channel(*channel);
      if (finished) finished();
    });
  } catch (const std::system_error& e) {
    handle.thread.reset();
    close_channel(*handle.sender);
    report_autosave_error(*handle.error_slot, fmt::format("{}: {}", kAutosaveStopped, e.what()));
  }
  return handle;
}

void autosave_send(AutosaveHandle& handle, AutosaveMessage message) {
  if (!handle.error_slot) handle.error_slot = std::make_shared<AutosaveErrorSlot>();
  bool delivered = false;
  if (handle.sender) {
    std::lock_guard lock(handle.sender->mutex);
    if (!handle.sender->closed) {
      handle.sender->queue.push_back(std::move(message));
      delivered = true;
    }
  }
  if (!delivered) {
    report_autosave_error(*handle.error_slot, std::string(kAutosaveStopped));
    return;
  }
  handle.sender->arrived.notify_one();
}

AutosaveReply autosave_flush(AutosaveHandle& handle) {
  if (!handle.error_slot) handle.error_slot = std::make_shared<AutosaveErrorSlot>();
  auto slot = std::make_shared<AutosaveReplySlot>();
  bool delivered = false;
  if (handle.sender) {
    std::lock_guard lock(handle.sender->mutex);
    if (!handle.sender->closed) {
      handle.sender->queue.push_back({AutosaveMessage::Flush{slot}});
      delivered = true;
    }
  }
  if (!delivered) return std::unexpected(std::string(kAutosaveStopped));
  handle.sender->arrived.notify_one();
  AutosaveReply reply;
  {
    std::unique_lock lock(slot->mutex);
    slot->ready.wait(lock, [&] { return slot->answer.has_value() || slot->closed; });
    if (!slot->answer) return std::unexpected(std::string(kAutosaveStopped));
    reply = std::move(*slot->answer);
  }
  if (!reply) {
    // The failure is answered here; the status line should not show it a second time.
    std::lock_guard lock(handle.error_slot->mutex);
    handle.error_slot->text.reset();
  }
  return reply;
}

std::optional<std::string> take_autosave_error(AutosaveHandle& handle) {
  if (!handle.error_slot) return std::nullopt;
  std::lock_guard lock(handle.error_slot->mutex);
  return std::exchange(handle.error_slot->text, std::nullopt);
}

}  // namespace tessaphon::engine
