// Buses and hardware outputs of the session, edited the way the I/O window edits them.
#include "tessaphon/engine/cmd/setup_more/setup_io.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/inspect/record_json.hpp"
#include "tessaphon/tssn/channel_format.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kIoCommand = "setup.io";
constexpr double kLastDeviceChannel = 1023.0;

CommandError io_refusal(std::string text) { return CommandError::bad_parameters(std::string(kIoCommand), std::move(text)); }

// A text argument with white space trimmed, when something is left.
std::optional<std::string> trimmed_text(const Json& params, std::string_view key) {
  const auto text = param_str(params, key);
  if (!text) return std::nullopt;
  const auto trimmed = base::trim_unicode_whitespace(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

bool same_io_name(std::string_view a, std::string_view b) { return base::ascii_lower(a) == base::ascii_lower(b); }

const tssn::Bus* bus_named(const tssn::Session& session, std::string_view name) {
  const auto at = std::ranges::find_if(session.busses, [&](const tssn::Bus& bus) { return same_io_name(bus.name, name); });
  return at == session.busses.end() ? nullptr : &*at;
}

bool output_named(const tssn::Session& session, std::string_view name) {
  return std::ranges::any_of(session.outputs, [&](const tssn::OutputPath& out) { return same_io_name(out.name, name); });
}

std::uint16_t first_channel_from(const Json& params) {
  const Json* value = param_get(params, "first_channel");
  if (value == nullptr || !value->is_number()) return 0;
  const double channel = std::round(value->get<double>());
  if (!std::isfinite(channel) || channel < 0) return 0;
  return static_cast<std::uint16_t>(std::min(channel, kLastDeviceChannel));
}

Json io_listing(const tssn::Session& session) {
  Json busses = Json::array();
  for (const auto& bus : session.busses) busses.push_back(to_json_value(bus));
  Json outputs = Json::array();
  for (const auto& out : session.outputs) outputs.push_back(to_json_value(out));
  Json result = Json::object();
  add_field(result, "busses", std::move(busses));
  add_field(result, "outputs", std::move(outputs));
  return result;
}

// Every input, output and send of every track that reaches bus `id` is cut loose; send slots keep
// their places.
void detach_bus(tssn::Session& session, std::uint64_t id) {
  const auto is_bus = [id](const tssn::OutputTarget& t) { return t.kind == tssn::OutputTarget::Kind::Bus && t.bus == id; };
  for (auto& track : session.tracks) {
    auto& mixer = track.mixer;
    if (is_bus(mixer.input)) mixer.input = tssn::OutputTarget::none();
    if (is_bus(mixer.output)) mixer.output = tssn::OutputTarget::none();
    for (auto& slot : mixer.sends) {
      if (slot && is_bus(slot->target)) slot.reset();
    }
  }
}

std::expected<void, CommandError> apply_io_action(Engine& engine, std::string_view action, const std::string& name,
                                                  const std::optional<std::string>& new_name,
                                                  tssn::ChannelFormat format, const Json& params) {
  const tssn::Session& current = engine.session();
  if (action == "create_bus") {
    if (bus_named(current, name) != nullptr) return std::unexpected(io_refusal("a bus named `" + name + "` exists"));
    auto id = tssn::ensure_bus(engine.session_mut(), name, format);
    if (!id) return std::unexpected(io_refusal(std::move(id.error())));
    return {};
  }
  if (action == "rename_bus") {
    if (!new_name) return std::unexpected(io_refusal("`new_name` required"));
    if (bus_named(current, *new_name) != nullptr)
      return std::unexpected(io_refusal("a bus named `" + *new_name + "` exists"));
    const tssn::Bus* bus = bus_named(current, name);
    if (bus == nullptr) return std::unexpected(io_refusal("no bus `" + name + "`"));
    const std::uint64_t id = bus->id;
    for (auto& b : engine.session_mut().busses) {
      if (b.id == id) {
        b.name = *new_name;
        break;
      }
    }
    return {};
  }
  if (action == "delete_bus") {
    const tssn::Bus* bus = bus_named(current, name);
    if (bus == nullptr) return std::unexpected(io_refusal("no bus `" + name + "`"));
    const std::uint64_t id = bus->id;
    auto& session = engine.session_mut();
    std::erase_if(session.busses, [id](const tssn::Bus& b) { return b.id == id; });
    detach_bus(session, id);
    return {};
  }
  if (action == "create_output") {
    if (output_named(current, name)) return std::unexpected(io_refusal("an output named `" + name + "` exists"));
    engine.session_mut().outputs.push_back(tssn::OutputPath{name, first_channel_from(params), format});
    return {};
  }
  if (action == "rename_output") {
    if (!new_name) return std::unexpected(io_refusal("`new_name` required"));
    if (!output_named(current, name)) return std::unexpected(io_refusal("no output `" + name + "`"));
    auto& session = engine.session_mut();
    const auto out = std::ranges::find_if(session.outputs, [&](const tssn::OutputPath& o) { return same_io_name(o.name, name); });
    const std::string old_name = out->name;
    out->name = *new_name;
    // Tracks name their hardware output exactly, so only exact references follow the rename.
    for (auto& track : session.tracks) {
      auto& output = track.mixer.output;
      if (output.kind == tssn::OutputTarget::Kind::Hardware && output.hardware == old_name) output.hardware = *new_name;
    }
    return {};
  }
  if (action == "delete_output") {
    if (!output_named(current, name)) return std::unexpected(io_refusal("no output `" + name + "`"));
    std::erase_if(engine.session_mut().outputs, [&](const tssn::OutputPath& o) { return same_io_name(o.name, name); });
    return {};
  }
  return std::unexpected(io_refusal("unknown action `" + std::string(action) + "`"));
}

}  // namespace

SetupOutcome setup_io_command(Engine& engine, const Json& params) {
  const auto action = param_str(params, "action");
  if (!action || *action == "list") return io_listing(engine.session());
  const auto name = trimmed_text(params, "name");
  if (!name) return std::unexpected(io_refusal("`name` required"));
  const auto new_name = trimmed_text(params, "new_name");
  tssn::ChannelFormat format{tssn::ChannelVariant::Stereo};
  if (const auto label = param_str(params, "format")) {
    const auto parsed = tssn::parse_channel_format(*label);
    if (!parsed) return std::unexpected(io_refusal("unknown format `" + std::string(*label) + "`"));
    format = *parsed;
  }
  if (auto applied = apply_io_action(engine, *action, *name, new_name, format, params); !applied)
    return std::unexpected(std::move(applied.error()));
  return io_listing(engine.session());
}

}  // namespace tessaphon::engine
