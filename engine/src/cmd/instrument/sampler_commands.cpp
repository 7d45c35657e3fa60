#include "tessaphon/engine/cmd/instrument/sampler_commands.hpp"

#include <cmath>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/result_values.hpp"
#include "tessaphon/engine/inspect/plugin_records.hpp"
#include "tessaphon/engine/io/audio_import.hpp"
#include "tessaphon/engine/io/audio_sources.hpp"
#include "tessaphon/engine/io/guarded_files.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kLoad = "mix.sampler_load";
constexpr std::string_view kClear = "mix.sampler_clear";
constexpr std::string_view kSamplerId = "sampler";
// Ten minutes of 192 kHz stereo, over all channels, at the session's rate.
constexpr std::uint64_t kSampleLimit = 230'400'000;

CommandError sampler_refusal(std::string_view command, std::string message) {
  return CommandError::bad_parameters(std::string(command), std::move(message));
}

std::expected<const dsp::PluginDescriptor*, CommandError> sampler_descriptor() {
  const dsp::PluginDescriptor* descriptor = dsp::builtin_descriptor(kSamplerId);
  if (descriptor == nullptr)
    return std::unexpected(sampler_refusal(kLoad, "the sampler is not available"));
  return descriptor;
}

using ParamList = std::vector<std::pair<std::string, float>>;

std::expected<ParamList, CommandError> sampler_params(const dsp::PluginDescriptor& sampler,
                                                      const Json& params) {
  ParamList list;
  const Json* given = param_get(params, "params");
  if (given == nullptr) return list;
  if (!given->is_object())
    return std::unexpected(sampler_refusal(kLoad, "`params` must be an object"));
  for (const auto& [key, value] : given->items()) {
    const dsp::ParamInfo* info = dsp::plugin_param_by_id(sampler, key);
    if (info == nullptr)
      return std::unexpected(sampler_refusal(kLoad, "the sampler has no parameter `" + key + "`"));
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
      return std::unexpected(sampler_refusal(kLoad, "`" + key + "` must be a number"));
    }
    list.emplace_back(key, dsp::clamp_param_value(*info, static_cast<float>(value.get<double>())));
  }
  return list;
}

// The last component of the path when it is a plain UTF-8 file name, else "Sample".
std::string sample_name(const std::filesystem::path& path) {
  const std::string last = path.filename().native();
  if (last.empty() || last == "." || last == ".." || !base::is_valid_utf8(last)) return "Sample";
  return last;
}

// The text after the last dot, in lower case, unless the dot opens the name.
std::optional<std::string> sample_extension_hint(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return base::ascii_lower(name.substr(dot + 1));
}

std::expected<audio::DecodedAudio, CommandError> decode_sample(std::string_view name,
                                                               const std::string& bytes,
                                                               std::uint32_t session_rate) {
  const auto hint = sample_extension_hint(name);
  auto decoded = audio::decode_audio_file(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
      hint ? std::optional<std::string_view>(*hint) : std::nullopt,
      {.track = std::nullopt, .max_samples = audio::kDecodeLimit});
  if (!decoded) {
    return std::unexpected(
        CommandError::message(std::string(name) + ": " + audio::fmt_audio_error(decoded.error())));
  }
  const auto& planes = decoded->buffer.planes;
  if (planes.empty() ||
      std::ranges::any_of(planes, [](const auto& channel) { return channel.empty(); })) {
    return std::unexpected(CommandError::message(std::string(name) + ": no audio"));
  }
  const audio::AudioInfo info = decoded->info;
  auto conformed = conform_audio_for_import(std::move(*decoded), session_rate, kSampleLimit);
  if (!conformed) {
    const std::string reason = conformed.error().kind == ConformRefusal::Kind::TooLarge
                                   ? "too long for a sample (ten minutes of 192 kHz stereo at most)"
                                   : conform_refusal_text(conformed.error());
    return std::unexpected(CommandError::message(std::string(name) + ": " + reason));
  }
  conformed->info = info;
  return std::move(*conformed);
}

}  // namespace

std::expected<std::uint64_t, CommandError> sampler_track(const Engine& engine,
                                                         std::string_view command,
                                                         const Json& params) {
  auto ids = tracks_from_params(engine, command, params);
  if (!ids) return std::unexpected(std::move(ids.error()));
  if (ids->empty()) return std::unexpected(sampler_refusal(command, "no track"));
  const tssn::Track* track = tssn::find_track(engine.session().tracks, ids->front());
  if (track == nullptr || track->kind != tssn::TrackKind::Instrument) {
    return std::unexpected(sampler_refusal(command, "only instrument tracks have a sampler"));
  }
  return track->id;
}

std::expected<Json, CommandError> sampler_load(Engine& engine, const Json& params) {
  const auto path_text = param_str(params, "path");
  if (!path_text) return std::unexpected(sampler_refusal(kLoad, "`path` required"));
  const std::filesystem::path path{std::string(*path_text)};
  if (auto track = sampler_track(engine, kLoad, params); !track)
    return std::unexpected(std::move(track.error()));
  auto descriptor = sampler_descriptor();
  if (!descriptor) return std::unexpected(std::move(descriptor.error()));
  auto values = sampler_params(**descriptor, params);
  if (!values) return std::unexpected(std::move(values.error()));

  auto bytes = read_import_file(path, kMediaImportByteLimit);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  const std::string name = sample_name(path);
  const auto track_id = sampler_track(engine, kLoad, params);
  if (!track_id) return std::unexpected(std::move(track_id.error()));
  auto decoded = decode_sample(name, *bytes, engine.session().sample_rate);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  bytes->clear();
  bytes->shrink_to_fit();

  const tssn::SourceFormat format = source_format_of(decoded->info);
  const std::size_t channels = std::min<std::size_t>(decoded->buffer.planes.size(), 65535);
  tssn::Session& session = engine.session_mut();
  auto source_id =
      conform_sample_rate(session, name, std::move(*decoded), std::string(*path_text), format);
  if (!source_id) return std::unexpected(CommandError::message(std::move(source_id.error())));
  const tssn::Source& source = session.sources.back();

  tssn::Track* track = tssn::find_track(session.tracks, *track_id);
  if (!track->instrument || track->instrument->plugin != kSamplerId) {
    tssn::Insert insert = insert_with_factory_default(kSamplerId);
    for (const auto& param : (*descriptor)->params)
      insert.params[std::string(param.id)] = param.default_value;
    track->instrument = std::move(insert);
  }
  track->instrument->sample = *source_id;
  for (auto& [key, value] : *values) track->instrument->params[key] = value;

  Json answer = Json::object();
  add_field(answer, "track", *track_id);
  add_field(answer, "source", *source_id);
  add_field(answer, "name", source.name);
  add_field(answer, "frames", source.frames);
  add_field(answer, "channels", static_cast<std::uint64_t>(channels));
  add_field(answer, "sample_rate", source.sample_rate);
  return answer;
}

std::expected<Json, CommandError> sampler_clear(Engine& engine, const Json& params) {
  const auto track_id = sampler_track(engine, kClear, params);
  if (!track_id) return std::unexpected(std::move(track_id.error()));
  const tssn::Track* current = tssn::find_track(engine.session().tracks, *track_id);
  if (!current->instrument || current->instrument->plugin != kSamplerId) {
    return std::unexpected(sampler_refusal(kClear, "the track's instrument is not the sampler"));
  }
  tssn::Track* track = tssn::find_track(engine.session_mut().tracks, *track_id);
  const std::optional<std::uint64_t> cleared =
      std::exchange(track->instrument->sample, std::nullopt);
  Json answer = Json::object();
  add_field(answer, "track", *track_id);
  answer["cleared"] = cleared ? Json(*cleared) : Json(nullptr);
  return answer;
}

}  // namespace tessaphon::engine
