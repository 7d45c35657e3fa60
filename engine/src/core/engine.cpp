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

constexpr std::string_view kTarget = "tessaphon_engine";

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

// The session for writing, copied first when anyone else (an undo entry, playback, the command
// entry's own reference) still holds it.
tssn::Session& writable(Engine& engine) {
  if (!tssn::sole_holder(engine.session)) engine.session = share(*engine.session);
  // Sound: every session the engine holds was made as a non-const object by `share`.
  return const_cast<tssn::Session&>(*engine.session);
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
  const tssn::ZoomState kept = engine.session->edit.zoom;
  Outcome outcome = run_handler(spec, engine, params);
  if (!outcome.failure && outcome.result) return std::move(outcome.result);
  // Defaulted equality compares field by field, and a NaN never equals, so it counts as changed.
  if (!(engine.session->edit.zoom == kept)) session_mut_quiet(engine).edit.zoom = kept;
  if (outcome.failure) return std::unexpected(internal_error(spec.id, *outcome.failure));
  return std::move(outcome.result);
}

}  // namespace

Engine engine_new(tssn::Session session) {
  install_failure_hook();
  apply_default_inputs(session);
  Engine engine;
  engine.session = share(std::move(session));
  engine.saved_session = engine.session;
  return engine;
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
  const SharedSession previous = engine.session;
  const std::uint64_t kept_revision = engine.revision;
  const bool kept_changed = engine.session_changed;
  Clipboard kept_clipboard = engine.clipboard;
  std::deque<std::string> kept_notices = engine.notices;
  std::vector<TransportRequest> kept_requests = engine.transport_requests;
  std::optional<LastSelection> kept_selection = engine.last_selection;

  Outcome outcome = run_handler(spec, engine, params);
  const bool changed = engine.session != previous;
  if (changed) engine.last_coalesce_key.reset();

  if (outcome.failure) {
    engine.session = previous;
    engine.revision = kept_revision + 1;
    engine.session_changed = kept_changed;
    engine.clipboard = std::move(kept_clipboard);
    engine.notices = std::move(kept_notices);
    engine.transport_requests = std::move(kept_requests);
    engine.last_selection = std::move(kept_selection);
    return std::unexpected(internal_error(name, *outcome.failure));
  }
  if (!outcome.result) {
    if (changed) {
      engine.session = previous;
      ++engine.revision;
      engine.session_changed = kept_changed;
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

void replace_session(Engine& engine, tssn::Session session) {
  apply_default_inputs(session);
  engine.transport.position = std::max<std::int64_t>(session.edit.selection.start, 0);
  engine.transport.playing = false;
  engine.transport.recording = false;
  engine.transport_requests.clear();
  engine.transport_requests.push_back(TransportRequest{TransportRequestKind::Reset, 0});
  engine.session = share(std::move(session));
  engine.saved_session = engine.session;
  engine.undo_stack.clear();
  engine.redo_stack.clear();
  engine.last_selection.reset();
  ++engine.revision;
  engine.session_changed = false;
}

tssn::Session& session_mut(Engine& engine) {
  ++engine.revision;
  engine.session_changed = true;
  return writable(engine);
}

tssn::Session& session_mut_live(Engine& engine) {
  ++engine.revision;
  return writable(engine);
}

tssn::Session& session_mut_view(Engine& engine) {
  engine.session_changed = true;
  return writable(engine);
}

tssn::Session& session_mut_quiet(Engine& engine) { return writable(engine); }

bool is_modified(Engine& engine) {
  if (!engine.session_changed) return false;
  if (engine.modified_checked_at == engine.revision) return engine.modified_cached;
  engine.modified_cached = !session_equals(*engine.saved_session, *engine.session);
  engine.modified_checked_at = engine.revision;
  return engine.modified_cached;
}

void mark_session_saved(Engine& engine, std::filesystem::path path) {
  engine.session_path = std::move(path);
  engine.saved_session = engine.session;
  engine.session_changed = false;
  engine.modified_checked_at = 0;
  engine.modified_cached = false;
}

void remember_selection(Engine& engine, const tssn::Session& previous) {
  const tssn::EditState& before = previous.edit;
  const tssn::EditState& now = engine.session->edit;
  if (before.selection == now.selection && before.selected_tracks == now.selected_tracks) return;
  engine.last_selection = LastSelection{before.selection, before.selected_tracks};
}

void add_notice(Engine& engine, std::string text) {
  log::info(kTarget, "{}", text);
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
    return paths_equal(item.path, wanted) && item.sample_rate == engine.session->sample_rate;
  });
  if (at == list.end()) return std::nullopt;
  PreparedImport taken = std::move(*at);
  list.erase(at);
  return taken;
}

void clear_prepared_imports(Engine& engine) { engine.prepared_imports.clear(); }

}  // namespace tessaphon::engine
