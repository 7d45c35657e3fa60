// `dsp render` plays notes into a built-in instrument; `dsp offline` runs a file through a built-in
// the way a clip is processed offline.
#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dsp_subcommands.hpp"
#include "dsp_tool_io.hpp"
#include "tessaphon/dsp/offline/render.hpp"
#include "tessaphon/dsp/plugins/plugin_factory.hpp"

namespace tessaphon::tool {
namespace {

constexpr std::size_t kRenderBlock = 512;
constexpr double kMaxRenderSeconds = 3600.0;
constexpr std::size_t kMaxRenderSamples = 268435456;  // over all channels: 1 GiB of floats

struct NoteWord {
  std::size_t at = 0;
  std::uint8_t note = 0;
  std::uint8_t velocity = 0;
};

// AT:NOTE:VELOCITY with a whole frame and MIDI values 0..127.
std::optional<NoteWord> parse_note(std::string_view text) {
  const auto first = text.find(':');
  const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto at = number(text.substr(0, first));
  const auto note = number(text.substr(first + 1, second - first - 1));
  const auto velocity = number(text.substr(second + 1));
  auto whole = [](std::optional<double> v, double max) {
    return v && *v >= 0.0 && *v <= max && std::floor(*v) == *v;
  };
  if (!whole(at, 1e12) || !whole(note, 127) || !whole(velocity, 127)) return std::nullopt;
  return NoteWord{static_cast<std::size_t>(*at), static_cast<std::uint8_t>(*note),
                  static_cast<std::uint8_t>(*velocity)};
}

}  // namespace

int run_render(std::span<const std::string_view> args) {
  const char* usage =
      "Usage: tessaphon-tool dsp render ID [--rate HZ] [--channels N] [--seconds S] [--sample "
      "FILE] "
      "[--note AT:NOTE:VELOCITY]... [PARAM=VALUE...] OUT.wav.";
  if (args.size() < 2) return fail(usage);
  double rate = 48000.0, seconds = 2.0;
  std::size_t channels = 2;
  std::optional<std::string> sample_path;
  std::vector<NoteWord> notes;
  std::vector<std::string_view> values;
  for (std::size_t i = 1; i + 1 < args.size(); ++i) {
    const auto word = args[i];
    if (word == "--rate" || word == "--channels" || word == "--seconds" || word == "--sample" ||
        word == "--note") {
      if (i + 2 >= args.size()) return fail("The option " + in_quotes(word) + " needs a value.");
      const auto value = args[++i];
      if (word == "--sample") {
        sample_path = std::string(value);
      } else if (word == "--note") {
        const auto note = parse_note(value);
        if (!note)
          return fail("Expected --note AT:NOTE:VELOCITY with a frame and MIDI values 0..127, got " +
                      in_quotes(value) + ".");
        notes.push_back(*note);
      } else {
        const auto n = number(value);
        if (word == "--rate" && (!n || *n < 1.0 || *n > 1536000.0))
          return fail("The option \"--rate\" needs a rate from 1 to 1536000 Hz.");
        if (word == "--channels" && (!n || *n < 1.0 || *n > 64.0 || std::floor(*n) != *n))
          return fail("The option \"--channels\" needs a whole number from 1 to 64.");
        if (word == "--seconds" && (!n || !(*n >= 0.0) || *n > kMaxRenderSeconds))
          return fail("The option \"--seconds\" needs a length from 0 to 3600 seconds.");
        if (word == "--rate")
          rate = *n;
        else if (word == "--channels")
          channels = static_cast<std::size_t>(*n);
        else
          seconds = *n;
      }
    } else if (word.starts_with("--")) {
      return fail("Unknown option " + in_quotes(word) + ".");
    } else {
      values.push_back(word);
    }
  }
  const std::string out_path(args.back());
  auto plugin = create_with(args[0], values);
  if (!plugin) return fail(plugin.error());
  (*plugin)->prepare(kRenderBlock, channels, static_cast<float>(rate));
  bool sample_taken = false;
  if (sample_path) {
    auto sample = read_audio_file(*sample_path);
    if (!sample) return fail(sample.error());
    const float sample_rate = static_cast<float>(sample->sample_rate);
    sample_taken = (*plugin)->load_sample(
        std::make_shared<const dsp::SampleSource>(std::move(sample->channels), sample_rate));
  }

  const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
  if (frames * channels > kMaxRenderSamples)
    return fail(
        "The render would hold more than 268435456 samples; ask for fewer seconds, channels or a "
        "lower rate.");
  std::vector<std::vector<float>> out(channels, std::vector<float>(frames, 0.0f));
  std::vector<std::vector<float>> block(channels);
  for (std::size_t start = 0; start < frames; start += kRenderBlock) {
    const std::size_t n = std::min(kRenderBlock, frames - start);
    for (const NoteWord& note : notes)
      if (note.at >= start && note.at < start + n)
        (*plugin)->note_on(note.at - start, note.note, note.velocity);
    for (auto& b : block) b.assign(n, 0.0f);
    (*plugin)->process(block, n);
    for (std::size_t c = 0; c < channels; ++c)
      std::copy(block[c].begin(), block[c].end(),
                out[c].begin() + static_cast<std::ptrdiff_t>(start));
  }
  const auto sample_rate = static_cast<std::uint32_t>(std::llround(rate));
  if (auto written = write_float_wav(out_path, out, sample_rate); !written)
    return fail(written.error());
  float peak = 0.0f;
  for (const auto& c : out) peak = std::max(peak, dsp::peak_abs_f32(c));
  nlohmann::json result = {
      {"channels", channels}, {"frames", frames}, {"peak", peak}, {"rate", sample_rate}};
  if (sample_path) result["sample_loaded"] = sample_taken;
  std::printf("%s\n", result.dump().c_str());
  return 0;
}

int run_offline(std::span<const std::string_view> args) {
  if (args.size() < 3) return fail("Usage: tessaphon-tool dsp offline ID [PARAM=VALUE...] IN OUT.");
  const std::string in_path(args[args.size() - 2]), out_path(args.back());
  auto plugin = dsp::create_builtin_plugin(args[0]);
  if (!plugin) return fail("Unknown built-in plug-in " + in_quotes(args[0]) + ".");
  auto configured = create_with(args[0], args.subspan(1, args.size() - 3));
  if (!configured) return fail(configured.error());
  auto audio = read_audio_file(in_path);
  if (!audio) return fail(audio.error());
  // Prepared twice and then set, as the offline processing of a clip does.
  plugin->prepare(1024, 2, 48000.0f);
  plugin->prepare(1024, std::max<std::size_t>(audio->channels.size(), 1),
                  static_cast<float>(audio->sample_rate));
  for (const auto word : args.subspan(1, args.size() - 3)) {
    const auto equals = word.find('=');
    plugin->set_param(word.substr(0, equals), static_cast<float>(*number(word.substr(equals + 1))));
  }
  const auto rendered =
      dsp::render_through_plugin(audio->channels, *plugin, static_cast<float>(audio->sample_rate));
  if (auto written = write_float_wav(out_path, rendered, audio->sample_rate); !written)
    return fail(written.error());
  nlohmann::json result = {{"channels", rendered.size()},
                           {"frames", rendered.empty() ? 0 : rendered[0].size()},
                           {"latency", plugin->latency()}};
  std::printf("%s\n", result.dump().c_str());
  return 0;
}

}  // namespace tessaphon::tool
