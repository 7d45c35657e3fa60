#include "tessaphon/engine/cmd/clip/clip_stretch_render.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "tessaphon/dsp/offline/time_stretch.hpp"
#include "tessaphon/engine/io/audio_sources.hpp"

namespace tessaphon::engine {
namespace {

constexpr std::int64_t kStretchFrameCap = std::int64_t{1} << 28;
constexpr std::int64_t kStretchSampleCap = std::int64_t{1} << 29;

CommandError stretch_refusal(std::string_view command, std::string text) {
  return CommandError::bad_parameters(std::string(command), std::move(text));
}

}  // namespace

std::expected<std::optional<std::uint64_t>, CommandError> render_stretched_clip(tssn::Session& session,
                                                                                std::string_view command,
                                                                                const tssn::Clip& clip,
                                                                                std::int64_t target) {
  if (clip.content.kind != tssn::ClipContent::Kind::Audio) return std::nullopt;
  const tssn::SourceAudio* audio = tssn::find_source_audio(session.source_audio, clip.content.source);
  if (audio == nullptr) return std::nullopt;

  const double rate = session.sample_rate > 0 ? session.sample_rate : 48000.0;
  const std::int64_t longest = std::min(static_cast<std::int64_t>(std::llround(rate * 3600.0)), kStretchFrameCap);
  if (target < 1 || target > longest) {
    return std::unexpected(stretch_refusal(
        command, fmt::format("the target length must be between 1 sample and {:.0f} s",
                             static_cast<double>(longest) / rate)));
  }
  const double factor = std::isfinite(clip.stretch) && clip.stretch > 0.0 ? clip.stretch : 1.0;
  const double played = std::round(static_cast<double>(clip.length) / factor);
  const std::int64_t frames = played >= 9.2e18 ? INT64_MAX : std::max<std::int64_t>(static_cast<std::int64_t>(played), 1);
  const double ratio = static_cast<double>(target) / static_cast<double>(frames);
  if (!(ratio >= 0.1 && ratio <= 10.0))
    return std::unexpected(stretch_refusal(command, fmt::format("stretch ratio {:.3f} is outside 0.1..10", ratio)));
  const auto channels = static_cast<std::int64_t>(std::max<std::size_t>(audio->channels.size(), 1));
  const std::int64_t per_channel = kStretchSampleCap / channels;
  if (frames > per_channel || target > per_channel) {
    return std::unexpected(stretch_refusal(
        command, fmt::format("the clip is too long to stretch: one render holds at most {:.0f} s of {}-channel audio",
                             static_cast<double>(per_channel) / rate, channels)));
  }

  const auto offset = static_cast<std::size_t>(std::max<std::int64_t>(clip.content.offset, 0));
  std::vector<std::vector<float>> played_audio;
  played_audio.reserve(audio->channels.size());
  for (const auto& channel : audio->channels) {
    auto& out = played_audio.emplace_back(static_cast<std::size_t>(frames), 0.0f);
    if (offset < channel.size()) {
      const std::size_t n = std::min(channel.size() - offset, out.size());
      std::copy_n(channel.begin() + static_cast<std::ptrdiff_t>(offset), n, out.begin());
    }
  }
  auto stretched = dsp::time_stretch(played_audio, ratio, static_cast<float>(rate));
  played_audio.clear();
  audio::DecodedAudio result;
  result.buffer.planes = dsp::copy_to_length(stretched, static_cast<std::size_t>(target));
  result.buffer.sample_rate = session.sample_rate;
  auto added = conform_sample_rate(session, clip.name + "-TCE", std::move(result), std::nullopt, tssn::SourceFormat::Wav);
  if (!added) return std::unexpected(CommandError::message(std::move(added.error())));
  return *added;
}

}  // namespace tessaphon::engine
