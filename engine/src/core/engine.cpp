#include "tessaphon/engine/core/engine.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/failure_hook.hpp"
#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/session/default_inputs.hpp"
#include "tessaphon/engine/io/path_compare.hpp"
#include "tessaphon/engine/session/session_equality.hpp"
#include "tessaphon/engine/io/session_path.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kEngineLogTarget = "tessaphon_engine";

// Commands that would end or replace the session a recording writes into.
constexpr std::array<std::string_view, 5> kRecordingGuarded = {
    "app.quit", "session.new", "session.open", "session.close", "session.revert"};

// Parameters that name any of these say what the command works on, so the availability check,
// which looks at the selection, does not apply.
constexpr std::array<std::string_view, 8> kTargetKeys = {"track", "tracks", "clip",  "clips",
                                                         "sources", "start", "end", "at"};

bool names_targets(const Json& params) {
  if (!params.is_object()) return false;
  return std::any_of(kTargetKeys.begin(), kTargetKeys.end(),
                     [&params](std::string_view key) { return params.contains(key); });
}

SharedSession share(tssn::Session session) {
  // Always made writable underneath, so the engine may write it while it is the only holder.
  return std::make_shared<tssn::Session>(std::move(session));
}

// What an internal failure of a handler carried, or nothing when the handler finished.
struct Outcome {
  std::expected<Json, CommandError> result = Json();
  std::optional<std::string> failure;
};

Outcome run_handler(const CommandSpec& spec, Engine& engine, const Json& params) {
  Outcome outcome;
  try {
    if (spec.run == nullptr) throw std::logic_error("the command has no handler");
    outcome.result = spec.run(engine, params);
  } catch (const std::exception& e) {
    outcome.failure = e.what();
  } catch (...) {
    outcome.failure = std::string();
  }
  if (outcome.failure) log_internal_failure(*outcome.failure);
  return outcome;
}

CommandError internal_error(std::string_view name, const std::string& failure) {
  return CommandError::internal(std::string(name), failure.empty() ? std::string("panic") : failure);
}

std::expected<Json, CommandError> run_view_only(Engine& engine, const CommandSpec& spec,
                                                const Json& params) {
  const tssn::ZoomState kept = engine.session().edit.zoom;
  Outcome outcome = run_handler(spec, engine, params);
  if (!outcome.failure && outcome.result) return std::move(outcome.result);
  // Defaulted equality compares field by field, and a NaN never equals, so it counts as changed.
  if (!(engine.session().edit.zoom == kept)) engine.session_mut_quiet().edit.zoom = kept;
  if (outcome.failure) return std::unexpected(internal_error(spec.id, *outcome.failure));
  return std::move(outcome.result);
}

}  // namespace

Engine::Engine(SharedSession session) : session_(std::move(session)), saved_session_(session_) {}

Engine engine_new(tssn::Session session) {
  install_failure_hook();
  apply_default_inputs(session);
  return Engine(share(std::move(session)));
}

std::expected<Json, CommandError> execute_command(Engine& engine, std::string_view name,
                                                  const Json& params) {
  const CommandSpec* spec = find_command(name);
  if (spec == nullptr) return std::unexpected(CommandError::unknown_command(std::string(name)));
  return execute_command_spec(engine, *spec, params);
}

std::expected<Json, CommandError> execute_command_spec(Engine& engine, const CommandSpec& spec,
                                                       const Json& params) {
  const std::string_view name = spec.id;
  if (engine.transport.recording &&
      std::find(kRecordingGuarded.begin(), kRecordingGuarded.end(), name) != kRecordingGuarded.end())
    return std::unexpected(CommandError::not_available(std::string(name), "stop recording first"));

  if (spec.available != nullptr) {
    if (auto refusal = spec.available(engine); refusal && !names_targets(params))
      return std::unexpected(CommandError::not_available(std::string(name), std::move(*refusal)));
  }

  if (spec.view_only) return run_view_only(engine, spec, params);

  // Holding a second reference makes the handler's first write access copy the session, and
  // tells afterwards whether the command changed it.
  const SharedSession previous = engine.session_;
  const std::uint64_t kept_revision = engine.revision_;
  const bool kept_changed = engine.session_changed_;
  Clipboard kept_clipboard = engine.clipboard;
  std::deque<std::string> kept_notices = engine.notices;
  std::vector<TransportRequest> kept_requests = engine.transport_requests;
  std::optional<LastSelection> kept_selection = engine.last_selection;

  Outcome outcome = run_handler(spec, engine, params);
  const bool changed = engine.session_ != previous;
  if (changed) engine.last_coalesce_key.reset();

  if (outcome.failure) {
    engine.session_ = previous;
    engine.revision_ = kept_revision + 1;
    engine.session_changed_ = kept_changed;
    engine.clipboard = std::move(kept_clipboard);
    engine.notices = std::move(kept_notices);
    engine.transport_requests = std::move(kept_requests);
    engine.last_selection = std::move(kept_selection);
    return std::unexpected(internal_error(name, *outcome.failure));
  }
  if (!outcome.result) {
    if (changed) {
      engine.session_ = previous;
      ++engine.revision_;
      engine.session_changed_ = kept_changed;
    }
    return std::move(outcome.result);
  }

  remember_selection(engine, *previous);
  if (spec.undoable && changed) push_undo(engine, spec.title, previous);
  if (spec.journaled) journal_append(engine, name, params);
  return std::move(outcome.result);
}

std::expected<Json, CommandError> execute_coalesced(Engine& engine, std::string_view name,
                                                    const Json& params, std::string_view key) {
  const CommandSpec* spec = find_command(name);
  if (spec == nullptr) return std::unexpected(CommandError::unknown_command(std::string(name)));
  return execute_coalesced_spec(engine, *spec, params, key);
}

std::expected<Json, CommandError> execute_coalesced_spec(Engine& engine, const CommandSpec& spec,
                                                         const Json& params, std::string_view key) {
  std::string effective = engine.coalesce_key_override ? *engine.coalesce_key_override : std::string(key);
  const bool merges = engine.last_coalesce_key == effective && !engine.undo_stack.empty();
  const std::size_t depth = engine.undo_stack.size();
  const std::uint64_t kept_limit = engine.undo_limit;
  // The push of a merging run must not drop the oldest entry: the run's own entry goes again.
  if (merges) engine.undo_limit = std::max<std::uint64_t>(engine.undo_limit, depth + 1);
  auto result = execute_command_spec(engine, spec, params);
  engine.undo_limit = kept_limit;
  if (!result) return result;
  if (merges && engine.undo_stack.size() == depth + 1) engine.undo_stack.pop_back();
  engine.last_coalesce_key = std::move(effective);
  return result;
}

void Engine::replace_session(tssn::Session session) {
  apply_default_inputs(session);
  transport.position = std::max<std::int64_t>(session.edit.selection.start, 0);
  transport.playing = false;
  transport.recording = false;
  transport_requests.clear();
  transport_requests.push_back(TransportRequest{TransportRequestKind::Reset, 0});
  session_ = share(std::move(session));
  saved_session_ = session_;
  undo_stack.clear();
  redo_stack.clear();
  last_selection.reset();
  ++revision_;
  session_changed_ = false;
}

// The session for writing, copied first when anyone else (an undo entry, playback, the command
// entry's own reference) still holds it.
tssn::Session& Engine::writable() {
  if (!tssn::sole_holder(session_)) session_ = share(*session_);
  // Sound: every session the engine holds was made as a non-const object by `share`.
  return const_cast<tssn::Session&>(*session_);
}

tssn::Session& Engine::session_mut() {
  ++revision_;
  session_changed_ = true;
  return writable();
}

tssn::Session& Engine::session_mut_live() {
  ++revision_;
  return writable();
}

tssn::Session& Engine::session_mut_view() {
  session_changed_ = true;
  return writable();
}

tssn::Session& Engine::session_mut_quiet() { return writable(); }

SharedSession Engine::restore_session(SharedSession earlier) {
  SharedSession left = std::exchange(session_, std::move(earlier));
  ++revision_;
  session_changed_ = true;
  return left;
}

bool Engine::is_modified() {
  if (!session_changed_) return false;
  if (modified_checked_at_ == revision_) return modified_cached_;
  modified_cached_ = !session_equals(*saved_session_, *session_);
  modified_checked_at_ = revision_;
  return modified_cached_;
}

void Engine::mark_session_saved(std::filesystem::path path) {
  session_path = std::move(path);
  saved_session_ = session_;
  session_changed_ = false;
  modified_checked_at_ = 0;
  modified_cached_ = false;
}

void remember_selection(Engine& engine, const tssn::Session& previous) {
  const tssn::EditState& before = previous.edit;
  const tssn::EditState& now = engine.session().edit;
  if (before.selection == now.selection && before.selected_tracks == now.selected_tracks) return;
  engine.last_selection = LastSelection{before.selection, before.selected_tracks};
}

void add_notice(Engine& engine, std::string text) {
  log::info(kEngineLogTarget, "{}", text);
  if (engine.notices.size() >= kNoticeLimit) engine.notices.pop_front();
  engine.notices.push_back(std::move(text));
}

void add_prepared_import(Engine& engine, PreparedImport item) {
  auto& list = engine.prepared_imports;
  std::erase_if(list, [&item](const PreparedImport& kept) { return paths_equal(kept.path, item.path); });
  list.push_back(std::move(item));
  if (list.size() > kPreparedImportLimit)
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - kPreparedImportLimit));
}

std::optional<PreparedImport> take_prepared_import(Engine& engine, const std::filesystem::path& path) {
  const std::filesystem::path wanted = normalise_session_path(path);
  auto& list = engine.prepared_imports;
  const auto at = std::find_if(list.begin(), list.end(), [&](const PreparedImport& item) {
    return paths_equal(item.path, wanted) && item.sample_rate == engine.session().sample_rate;
  });
  if (at == list.end()) return std::nullopt;
  PreparedImport taken = std::move(*at);
  list.erase(at);
  return taken;
}

void clear_prepared_imports(Engine& engine) { engine.prepared_imports.clear(); }

}  // namespace tessaphon::engine
