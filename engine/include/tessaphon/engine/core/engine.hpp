#pragma once
// The engine owns the open session and everything that lives beside it while it is open: the
// undo history, the command journal, the clipboard, the transport state and its requests. It is
// the single entry of every named command. One engine is used by one thread only; nothing in it
// is locked.
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/engine/edit/clipboard.hpp"
#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/journal.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/engine/core/transport_state.hpp"
#include "tessaphon/engine/core/undo.hpp"
#include "tessaphon/tssn/session.hpp"
#include "tessaphon/tssn/source_audio.hpp"

namespace tessaphon::engine {

struct CommandSpec;

// A session that nobody writes once it is shared: the engine, undo entries and playback hold it
// by reference, and the engine replaces it by a changed copy.
using SharedSession = std::shared_ptr<const tssn::Session>;

// The edit selection before the last command that changed it.
struct LastSelection {
  tssn::Range range;
  std::vector<std::uint64_t> tracks;
  friend bool operator==(const LastSelection&, const LastSelection&) = default;
};

// An audio file that the app's import step has already decoded, kept for the import command.
struct PreparedImport {
  std::filesystem::path path;
  std::shared_ptr<const tssn::SourceAudio> audio;
  std::uint32_t sample_rate = 0;  // the session rate it was decoded at
};

inline constexpr std::size_t kNoticeLimit = 100;
inline constexpr std::size_t kPreparedImportLimit = 4;

class Engine;

// The engine around its first session.
Engine engine_new(tssn::Session session);

// Runs the named command: the recording guard, the availability check (skipped when the
// parameters name their targets), the handler on a copy-on-write copy of the session, then the
// undo step, the selection memory and the journal entry, or the roll-back of a refusal.
std::expected<Json, CommandError> execute_command(Engine& engine, std::string_view name,
                                                  const Json& params);

// As `execute_command`, merging runs of one gesture (the same `key`, or the engine's override)
// into the undo step of the gesture's first run.
std::expected<Json, CommandError> execute_coalesced(Engine& engine, std::string_view name,
                                                    const Json& params, std::string_view key);

// The same two entries for a record found elsewhere than in the catalogue (a scratch command of
// a test or a benchmark); `execute_command` is the catalogue look-up followed by the first.
std::expected<Json, CommandError> execute_command_spec(Engine& engine, const CommandSpec& spec,
                                                       const Json& params);
std::expected<Json, CommandError> execute_coalesced_spec(Engine& engine, const CommandSpec& spec,
                                                         const Json& params, std::string_view key);

class Engine {
 public:
  Engine(Engine&&) noexcept = default;
  Engine& operator=(Engine&&) noexcept = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const tssn::Session& session() const { return *session_; }
  // The session as playback and the undo history hold it.
  const SharedSession& shared_session() const { return session_; }
  // Raised by every change of the session that playback must see; never moves backwards.
  std::uint64_t revision() const { return revision_; }
  // Set by every edit access, cleared by replacement and by a successful save.
  bool session_changed() const { return session_changed_; }

  // Writable access for handlers, copying the session first when anyone else still holds it.
  // Editing handlers: raises `revision` and sets `session_changed`.
  tssn::Session& session_mut();
  // Live track states that are not part of the document: raises `revision` only.
  tssn::Session& session_mut_live();
  // View state (zoom, scroll): sets `session_changed` only, so playback gets no new snapshot.
  tssn::Session& session_mut_view();
  // Moves neither: used to put view state or live settings back.
  tssn::Session& session_mut_quiet();

  // Makes `session` the open session: default inputs, transport moved to the selection start and
  // reset, history emptied, revision raised, not modified. `session_path` is the caller's to set.
  void replace_session(tssn::Session session);

  // Makes a session of the undo history current, raising the revision and setting the changed
  // mark; gives back the session it replaced.
  SharedSession restore_session(SharedSession earlier);

  // Whether the session differs from the one last opened, replaced or saved; compares only after
  // the revision moved.
  bool is_modified();

  // After a successful save: `session_path` becomes `path`, the current session the baseline of
  // the modified mark, and the mark is cleared. The cached answer of `is_modified` is dropped too:
  // a view change after the save sets the changed mark without moving the revision, and must not
  // bring back the answer worked out before the save.
  void mark_session_saved(std::filesystem::path path);

  std::deque<UndoEntry> undo_stack;  // oldest first; the next undo is the last entry
  std::deque<UndoEntry> redo_stack;  // the next redo is the last entry
  Clipboard clipboard;
  std::vector<TransportRequest> transport_requests;  // in issue order, taken by the app shell
  Journal journal;
  std::optional<std::filesystem::path> session_path;
  std::optional<std::string> last_coalesce_key;
  std::optional<std::string> coalesce_key_override;
  std::deque<std::string> notices;  // the last 100, oldest first
  std::optional<LastSelection> last_selection;
  std::vector<PreparedImport> prepared_imports;
  TransportState transport;
  std::uint64_t undo_limit = kDefaultUndoLimit;

 private:
  friend Engine engine_new(tssn::Session session);
  // The command entry puts the session, the revision and the changed mark back when a command
  // fails.
  friend std::expected<Json, CommandError> execute_command_spec(Engine& engine, const CommandSpec& spec,
                                                                const Json& params);

  explicit Engine(SharedSession session);
  tssn::Session& writable();

  SharedSession session_;
  // The baseline of the modified mark: the session as last opened, replaced or saved.
  SharedSession saved_session_;
  std::uint64_t revision_ = 1;
  std::uint64_t modified_checked_at_ = 0;
  bool modified_cached_ = false;
  bool session_changed_ = false;
};

// When the edit selection's range or its selected tracks differ between `previous` and the
// current session, remembers those of `previous` as `last_selection`.
void remember_selection(Engine& engine, const tssn::Session& previous);

// Logs the text and keeps it among the last 100 notices.
void add_notice(Engine& engine, std::string text);

void add_prepared_import(Engine& engine, PreparedImport item);
// The entry for `path` decoded at the session's current rate, taken out of the list.
std::optional<PreparedImport> take_prepared_import(Engine& engine, const std::filesystem::path& path);
void clear_prepared_imports(Engine& engine);

}  // namespace tessaphon::engine
