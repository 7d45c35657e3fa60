// The offline routines on audio files: normalise, measure loudness, resample, stretch, shift pitch,
// ramp speed, find transients and find the regions Strip Silence keeps.
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dsp_subcommands.hpp"
#include "dsp_tool_io.hpp"
#include "tessaphon/dsp/offline/loudness.hpp"
#include "tessaphon/dsp/offline/render.hpp"
#include "tessaphon/dsp/offline/silence.hpp"
#include "tessaphon/dsp/offline/time_stretch.hpp"
#include "tessaphon/dsp/offline/transients.hpp"
#include "tessaphon/dsp/resample.hpp"

namespace tessaphon::tool {
namespace {

using Channels = std::vector<std::vector<float>>;

void print(const nlohmann::json& result) {
  std::printf("%s\n", result.dump().c_str());
}

// The words of a subcommand: known options, then exactly `files` positional words.
std::expected<ParsedWords, std::string> words_of(std::span<const std::string_view> args,
                                                 std::span<const std::string_view> known,
                                                 std::size_t files, const char* usage) {
  auto words = parse_words(args, known);
  if (!words) return words;
  if (words->positional.size() != files) return std::unexpected(std::string(usage));
  return words;
}

std::expected<double, std::string> required(const ParsedWords& words, std::string_view name) {
  const auto value = words.option(name);
  if (!value) return std::unexpected("The option " + in_quotes(name) + " is required.");
  return *value;
}

// Reads IN, transforms it, writes OUT at `out_rate` (0 keeps the input's) and prints the shape.
template <class Transform>
int transform_file(const ParsedWords& words, Transform&& transform, std::uint32_t out_rate = 0) {
  auto audio = read_audio_file(std::string(words.positional[0]));
  if (!audio) return fail(audio.error());
  const Channels result = transform(*audio);
  const std::uint32_t rate = out_rate == 0 ? audio->sample_rate : out_rate;
  if (auto written = write_float_wav(std::string(words.positional[1]), result, rate); !written)
    return fail(written.error());
  print({{"channels", result.size()},
         {"frames", result.empty() ? 0 : result[0].size()},
         {"rate", rate}});
  return 0;
}

}  // namespace

int run_normalize(std::span<const std::string_view> args) {
  static constexpr std::string_view kKnown[] = {"--target-db"};
  const auto words =
      words_of(args, kKnown, 2, "Usage: tessaphon-tool dsp normalize --target-db DB IN OUT.");
  if (!words) return fail(words.error());
  const auto target = required(*words, "--target-db");
  if (!target) return fail(target.error());
  auto audio = read_audio_file(std::string(words->positional[0]));
  if (!audio) return fail(audio.error());
  float before = 0.0f, after = 0.0f;
  for (const auto& c : audio->channels) before = std::max(before, dsp::peak_abs_f32(c));
  dsp::normalize_channels(audio->channels, static_cast<float>(*target));
  for (const auto& c : audio->channels) after = std::max(after, dsp::peak_abs_f32(c));
  if (auto written =
          write_float_wav(std::string(words->positional[1]), audio->channels, audio->sample_rate);
      !written)
    return fail(written.error());
  print({{"peak_after", after}, {"peak_before", before}});
  return 0;
}

int run_loudness(std::span<const std::string_view> args) {
  const auto words = words_of(args, {}, 1, "Usage: tessaphon-tool dsp loudness IN.");
  if (!words) return fail(words.error());
  auto audio = read_audio_file(std::string(words->positional[0]));
  if (!audio) return fail(audio.error());
  auto meter =
      dsp::new_loudness_meter(audio->channels.size(), static_cast<float>(audio->sample_rate));
  const std::size_t frames = audio->channels.empty() ? 0 : audio->channels[0].size();
  Channels block(audio->channels.size());
  for (std::size_t start = 0; start < frames; start += 1024) {
    const std::size_t n = std::min<std::size_t>(1024, frames - start);
    for (std::size_t c = 0; c < block.size(); ++c)
      block[c].assign(audio->channels[c].begin() + static_cast<std::ptrdiff_t>(start),
                      audio->channels[c].begin() + static_cast<std::ptrdiff_t>(start + n));
    dsp::loudness_meter_process(meter, block, n);
  }
  float peak = 0.0f;
  for (const auto& c : audio->channels) peak = std::max(peak, dsp::peak_abs_f32(c));
  print({{"integrated", dsp::integrated_loudness(meter)},
         {"max_momentary", meter.max_momentary},
         {"peak", peak},
         {"true_peak", meter.true_peak}});
  return 0;
}

int run_resample(std::span<const std::string_view> args) {
  static constexpr std::string_view kKnown[] = {"--rate"};
  const auto words =
      words_of(args, kKnown, 2, "Usage: tessaphon-tool dsp resample --rate HZ IN OUT.");
  if (!words) return fail(words.error());
  const auto rate = required(*words, "--rate");
  if (!rate) return fail(rate.error());
  if (!(*rate >= 1.0 && *rate <= 1536000.0) || std::floor(*rate) != *rate)
    return fail("The option \"--rate\" needs a whole rate from 1 to 1536000 Hz.");
  const auto to = static_cast<std::uint32_t>(*rate);
  return transform_file(
      *words,
      [&](const AudioFile& a) {
        return dsp::resample_windowed_sinc(a.channels, a.sample_rate, to);
      },
      to);
}

int run_stretch(std::span<const std::string_view> args) {
  static constexpr std::string_view kKnown[] = {"--ratio"};
  const auto words =
      words_of(args, kKnown, 2, "Usage: tessaphon-tool dsp stretch --ratio R IN OUT.");
  if (!words) return fail(words.error());
  const auto ratio = required(*words, "--ratio");
  if (!ratio) return fail(ratio.error());
  return transform_file(*words, [&](const AudioFile& a) {
    return dsp::time_stretch(a.channels, *ratio, static_cast<float>(a.sample_rate));
  });
}

int run_pitch(std::span<const std::string_view> args) {
  static constexpr std::string_view kKnown[] = {"--semitones"};
  const auto words =
      words_of(args, kKnown, 2, "Usage: tessaphon-tool dsp pitch --semitones S IN OUT.");
  if (!words) return fail(words.error());
  const auto semitones = required(*words, "--semitones");
  if (!semitones) return fail(semitones.error());
  return transform_file(*words, [&](const AudioFile& a) {
    return dsp::pitch_shift(a.channels, static_cast<float>(*semitones),
                            static_cast<float>(a.sample_rate));
  });
}

int run_speed_ramp(std::span<const std::string_view> args) {
  static constexpr std::string_view kKnown[] = {"--change", "--selection", "--fades"};
  const auto words =
      words_of(args, kKnown, 2,
               "Usage: tessaphon-tool dsp speed-ramp --change C --selection S [--fades F] IN OUT.");
  if (!words) return fail(words.error());
  const auto change = required(*words, "--change");
  if (!change) return fail(change.error());
  const auto selection = required(*words, "--selection");
  if (!selection) return fail(selection.error());
  const bool fades = words->option("--fades").value_or(1.0) >= 0.5;
  return transform_file(*words, [&](const AudioFile& a) {
    return dsp::speed_ramp(a.channels, *change >= 0.5, *selection >= 0.5, fades);
  });
}

int run_transients(std::span<const std::string_view> args) {
  static constexpr std::string_view kKnown[] = {"--sensitivity"};
  const auto words =
      words_of(args, kKnown, 1, "Usage: tessaphon-tool dsp transients [--sensitivity S] IN.");
  if (!words) return fail(words.error());
  auto audio = read_audio_file(std::string(words->positional[0]));
  if (!audio) return fail(audio.error());
  const float sensitivity = static_cast<float>(words->option("--sensitivity").value_or(0.5));
  print({{"positions", dsp::detect_transients(
                           audio->channels, static_cast<float>(audio->sample_rate), sensitivity)}});
  return 0;
}

int run_strip_silence(std::span<const std::string_view> args) {
  static constexpr std::string_view kKnown[] = {"--threshold-db", "--min-length", "--pad-before",
                                                "--pad-after"};
  const auto words = words_of(
      args, kKnown, 1,
      "Usage: tessaphon-tool dsp strip-silence --threshold-db T --min-length N --pad-before A "
      "--pad-after B IN.");
  if (!words) return fail(words.error());
  double values[4] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto v = required(*words, kKnown[i]);
    if (!v) return fail(v.error());
    values[i] = *v;
  }
  auto audio = read_audio_file(std::string(words->positional[0]));
  if (!audio) return fail(audio.error());
  auto samples = [](double v) {
    return static_cast<std::int64_t>(std::clamp(std::round(v), -9.0e18, 9.0e18));
  };
  auto scanner = dsp::new_silence_scanner(static_cast<float>(values[0]), samples(values[1]));
  const std::size_t frames = audio->channels.empty() ? 0 : audio->channels[0].size();
  Channels chunk(audio->channels.size());
  for (std::size_t start = 0; start < frames; start += 4096) {
    const std::size_t n = std::min<std::size_t>(4096, frames - start);
    for (std::size_t c = 0; c < chunk.size(); ++c)
      chunk[c].assign(audio->channels[c].begin() + static_cast<std::ptrdiff_t>(start),
                      audio->channels[c].begin() + static_cast<std::ptrdiff_t>(start + n));
    dsp::scan_silence_chunk(scanner, chunk);
  }
  nlohmann::json regions = nlohmann::json::array();
  for (const auto& [start, end] :
       dsp::finish_silence_scan(std::move(scanner), samples(values[2]), samples(values[3])))
    regions.push_back({start, end});
  print({{"regions", regions}});
  return 0;
}

}  // namespace tessaphon::tool
