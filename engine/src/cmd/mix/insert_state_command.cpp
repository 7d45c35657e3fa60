// Storing a plug-in's saved state in the session. States are opaque and can be large, so the
// command is neither journaled nor undoable, and the session keeps the total of its stored states
// under a limit so that it can always be saved.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/cmd/mix/insert_commands.hpp"
#include "tessaphon/engine/cmd/mix/slot_args.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/base64.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kStateCommand = "mix.insert_state";
constexpr std::string_view kBadState = "`state` is not valid base64 (or is too large)";

CommandError state_refusal(std::string message) {
  return CommandError::bad_parameters(std::string(kStateCommand), std::move(message));
}

// An insert slot 0..9, or the track's instrument.
struct StateSlot {
  std::optional<std::uint8_t> insert;  // none: the instrument
};

std::expected<StateSlot, CommandError> read_state_slot(const Json& params) {
  const Json* value = param_get(params, "slot");
  if (value == nullptr) return std::unexpected(state_refusal("`slot` required"));
  if (value->is_number_unsigned() || (value->is_number_integer() && value->get<std::int64_t>() >= 0)) {
    const auto number = value->get<std::uint64_t>();
    if (number >= 10) return std::unexpected(state_refusal("slot out of range"));
    return StateSlot{static_cast<std::uint8_t>(number)};
  }
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    if (base::ascii_lower(base::trim_unicode_whitespace(text)) == "instrument") return StateSlot{std::nullopt};
    const auto slot = parse_slot_text(text);
    if (!slot) return std::unexpected(state_refusal("slot out of range"));
    return StateSlot{*slot};
  }
  return std::unexpected(state_refusal("`slot` must be a number or a letter"));
}

const std::optional<tssn::Insert>* addressed(const tssn::Track& track, const StateSlot& slot) {
  if (!slot.insert) return &track.instrument;
  if (*slot.insert >= track.mixer.inserts.size()) return nullptr;
  return &track.mixer.inserts[*slot.insert];
}

// Whether `stored` already holds exactly `bytes`. A stored text that does not decode is content
// of its own, so clearing it always counts as a change.
bool holds_state(const std::optional<std::string>& stored, const std::vector<std::uint8_t>& bytes) {
  const bool stored_empty = !stored || stored->empty();
  if (bytes.empty()) return stored_empty;
  if (stored_empty) return false;
  const auto decoded = tssn::base64_decode(*stored);
  return decoded && *decoded == bytes;
}

// The Base64 text of every stored state of the session except the one in `skip`.
std::uint64_t stored_state_bytes(const tssn::Session& session, const std::optional<tssn::Insert>* skip) {
  std::uint64_t total = 0;
  const auto count = [&](const std::optional<tssn::Insert>& insert) {
    if (&insert != skip && insert && insert->state) total += insert->state->size();
  };
  for (const tssn::Track& track : session.tracks) {
    for (const auto& insert : track.mixer.inserts) count(insert);
    count(track.instrument);
  }
  return total;
}

}  // namespace

MixOutcome mix_insert_state_command(Engine& engine, const Json& params) {
  auto track_id = resolve_track_arg(engine, kStateCommand, params, "track");
  if (!track_id) return std::unexpected(std::move(track_id.error()));
  if (!*track_id) return std::unexpected(state_refusal("`track` required"));
  auto slot = read_state_slot(params);
  if (!slot) return std::unexpected(std::move(slot.error()));

  std::vector<std::uint8_t> bytes;
  if (const Json* state = param_get(params, "state"); state != nullptr && !state->is_null()) {
    if (!state->is_string()) return std::unexpected(state_refusal("`state` must be a base64 string or null"));
    auto decoded = tssn::base64_decode(state->get_ref<const std::string&>());
    if (!decoded) return std::unexpected(state_refusal(std::string(kBadState)));
    bytes = std::move(*decoded);
  }

  const tssn::Session& session = engine.session();
  const tssn::Track* track = tssn::find_track(session.tracks, **track_id);
  const std::optional<tssn::Insert>* insert = track != nullptr ? addressed(*track, *slot) : nullptr;
  Json answer = Json::object();
  add_field(answer, "bytes", static_cast<std::uint64_t>(bytes.size()));
  if (insert != nullptr && *insert && holds_state((*insert)->state, bytes)) return answer;
  if (track == nullptr) return std::unexpected(state_refusal("no track"));
  if (insert == nullptr || !*insert) return std::unexpected(state_refusal("empty slot"));

  const std::uint64_t encoded = (static_cast<std::uint64_t>(bytes.size()) + 2) / 3 * 4;
  if (stored_state_bytes(session, insert) + encoded >= kStoredStatesLimit)
    return std::unexpected(state_refusal(std::string(kBadState)));

  tssn::Track& written = *tssn::find_track(engine.session_mut().tracks, **track_id);
  tssn::Insert& target = slot->insert ? *written.mixer.inserts[*slot->insert] : *written.instrument;
  tssn::set_insert_state(target, bytes);
  return answer;
}

}  // namespace tessaphon::engine
