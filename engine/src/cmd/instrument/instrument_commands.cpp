#include "tessaphon/engine/cmd/instrument/instrument_commands.hpp"

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/clap_host/registry.hpp"
#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/command_values.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/inspect/plugin_records.hpp"
#include "tessaphon/tssn/session_edit.hpp"
#include "tessaphon/vst3_host/registry.hpp"

namespace tessaphon::engine {
namespace {

constexpr std::string_view kInstrumentCommand = "mix.instrument";
constexpr std::string_view kInstrumentParamCommand = "mix.instrument_param";

CommandError instrument_refusal(std::string_view command, std::string text) {
  return CommandError::bad_parameters(std::string(command), std::move(text));
}

// Built-ins first (exact ids), then the CLAP and VST3 registries for their own id forms.
const dsp::PluginDescriptor* lookup_instrument_plugin(std::string_view id) {
  if (const auto* builtin = dsp::builtin_descriptor(id)) return builtin;
  if (id.starts_with("clap:") && id.size() > 5) return clap_host::clap_lookup_plugin(id);
  if (id.starts_with("vst3:")) return vst3_host::vst3_lookup_plugin(id);
  return nullptr;
}

}  // namespace

std::expected<Json, CommandError> mix_instrument_command(Engine& engine, const Json& params) {
  if (params.is_object()) {
    for (const auto& [key, value] : params.items()) {
      if (key != "track" && key != "tracks" && key != "plugin" && key != "params") {
        return std::unexpected(instrument_refusal(
            kInstrumentCommand, "unknown field `" + key +
                                    "`: an instrument's parameters go in `params` ({id: value}), or one at a time in "
                                    "mix.instrument_param"));
      }
    }
  }
  const auto plugin = param_str(params, "plugin");
  if (!plugin) return std::unexpected(instrument_refusal(kInstrumentCommand, "`plugin` required"));
  const dsp::PluginDescriptor* descriptor = lookup_instrument_plugin(*plugin);
  if (descriptor == nullptr)
    return std::unexpected(instrument_refusal(kInstrumentCommand, "unknown plugin `" + std::string(*plugin) + "`"));
  if (!descriptor->is_instrument) {
    return std::unexpected(
        instrument_refusal(kInstrumentCommand, "`" + std::string(descriptor->id) + "` is not an instrument"));
  }
  const auto targets = resolve_tracks(engine, kInstrumentCommand, params);
  if (!targets) return std::unexpected(targets.error());
  if (targets->empty()) return std::unexpected(instrument_refusal(kInstrumentCommand, "no track"));
  const tssn::Track* track = tssn::find_track(engine.session().tracks, targets->front());
  if (track == nullptr || track->kind != tssn::TrackKind::Instrument)
    return std::unexpected(instrument_refusal(kInstrumentCommand, "only instrument tracks have an instrument"));

  std::vector<std::pair<std::string, float>> given;
  if (const Json* values = param_get(params, "params")) {
    if (!values->is_object()) return std::unexpected(instrument_refusal(kInstrumentCommand, "`params` must be an object"));
    for (const auto& [key, value] : values->items()) {
      const dsp::ParamInfo* info = dsp::plugin_param_by_id(*descriptor, key);
      if (info == nullptr) return std::unexpected(instrument_param_missing(descriptor->id, key));
      const auto number = finite_param_number(value);
      if (!number) return std::unexpected(instrument_value_not_a_number(key));
      given.emplace_back(key, dsp::clamp_param_value(*info, static_cast<float>(*number)));
    }
  }
  tssn::Insert instrument = insert_with_factory_default(descriptor->id);
  for (const auto& param : descriptor->params) instrument.params[std::string(param.id)] = param.default_value;
  for (auto& [key, value] : given) instrument.params[key] = value;

  const std::uint64_t track_id = track->id;
  tssn::find_track(engine.session_mut().tracks, track_id)->instrument = std::move(instrument);
  return Json{{"plugin", descriptor->id}, {"track", track_id}};
}

std::expected<Json, CommandError> mix_instrument_param_command(Engine& engine, const Json& params) {
  const auto param = param_str(params, "param");
  if (!param) return std::unexpected(instrument_refusal(kInstrumentParamCommand, "`param` required"));
  const auto value = finite_param_number(params, "value");
  if (!value) return std::unexpected(instrument_refusal(kInstrumentParamCommand, "`value` must be a number"));
  const auto targets = resolve_tracks(engine, kInstrumentParamCommand, params);
  if (!targets) return std::unexpected(targets.error());
  if (targets->empty()) return std::unexpected(instrument_refusal(kInstrumentParamCommand, "no track"));

  // Every check reads the open session, so a refusal leaves even the revision as it was.
  const tssn::Track* current = tssn::find_track(engine.session().tracks, targets->front());
  if (current == nullptr || !current->instrument)
    return std::unexpected(instrument_refusal(kInstrumentParamCommand, "the track has no instrument"));
  const std::string& plugin = current->instrument->plugin;
  const dsp::PluginDescriptor* descriptor = dsp::builtin_descriptor(plugin);
  if (descriptor == nullptr) return std::unexpected(not_a_builtin_instrument(kInstrumentParamCommand, plugin));
  const dsp::ParamInfo* info = dsp::plugin_param_by_id(*descriptor, *param);
  if (info == nullptr) return std::unexpected(builtin_param_missing(kInstrumentParamCommand, plugin, *param));
  const float stored = dsp::clamp_param_value(*info, static_cast<float>(*value));
  const std::uint64_t track_id = current->id;
  tssn::find_track(engine.session_mut().tracks, track_id)->instrument->params[std::string(*param)] = stored;
  return Json{{"param", *param}, {"track", track_id}, {"value", stored}};
}

}  // namespace tessaphon::engine
