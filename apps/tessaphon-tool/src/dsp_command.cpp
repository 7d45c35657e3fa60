// The dsp area: the built-in plug-ins and the offline routines driven from the command line.
#include <algorithm>
#include <cstdio>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "areas.hpp"
#include "dsp_subcommands.hpp"
#include "dsp_tool_io.hpp"
#include "tessaphon/dsp/plugins/plugin_factory.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/engine/inspect/plugin_records.hpp"

namespace tessaphon::tool {
namespace {

constexpr std::size_t kBlock = 1024;

int print_catalogue() {
  for (const auto& d : dsp::builtin_descriptors())
    std::printf("%s\n", engine::json_text(engine::plugin_row(d)).c_str());
  return 0;
}

int print_info(std::span<const std::string_view> args) {
  if (args.empty())
    return fail("Usage: tessaphon-tool dsp info ID [--rate HZ] [--channels N] [PARAM=VALUE...].");
  float rate = 48000.0f;
  std::size_t channels = 2;
  std::vector<std::string_view> values;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--rate" || args[i] == "--channels") {
      const auto given = i + 1 < args.size() ? number(args[i + 1]) : std::nullopt;
      if (!given || *given < 0.0)
        return fail("The option " + in_quotes(args[i]) + " needs a number that is not negative.");
      if (args[i] == "--rate")
        rate = static_cast<float>(*given);
      else
        channels = static_cast<std::size_t>(std::min(*given, 1e6));  // prepare keeps 64 at most
      ++i;
    } else {
      values.push_back(args[i]);
    }
  }
  auto plugin = create_with(args[0], values);
  if (!plugin) return fail(plugin.error());
  (*plugin)->prepare(kBlock, channels, rate);
  (*plugin)->reset();
  engine::Json info = engine::Json::object();
  info["latency"] = (*plugin)->latency();
  info["tail"] = (*plugin)->tail();
  std::printf("%s\n", engine::json_text(info).c_str());
  return 0;
}

int process_file(std::span<const std::string_view> args) {
  if (args.size() < 3)
    return fail("Usage: tessaphon-tool dsp process ID [PARAM=VALUE...] IN.wav OUT.wav.");
  const std::string in_path(args[args.size() - 2]);
  const std::string out_path(args[args.size() - 1]);
  auto plugin = create_with(args[0], args.subspan(1, args.size() - 3));
  if (!plugin) return fail(plugin.error());

  auto audio = read_audio_file(in_path);
  if (!audio) return fail(audio.error());

  auto& channels = audio->channels;
  const std::size_t frames = channels.empty() ? 0 : channels[0].size();
  (*plugin)->prepare(kBlock, channels.size(), static_cast<float>(audio->sample_rate));
  std::vector<std::vector<float>> block(channels.size());
  for (std::size_t start = 0; start < frames; start += kBlock) {
    const std::size_t n = std::min(kBlock, frames - start);
    for (std::size_t c = 0; c < channels.size(); ++c)
      block[c].assign(channels[c].begin() + start, channels[c].begin() + start + n);
    (*plugin)->process(block, n);
    for (std::size_t c = 0; c < channels.size(); ++c)
      std::copy(block[c].begin(), block[c].end(), channels[c].begin() + start);
  }

  if (auto written = write_float_wav(out_path, channels, audio->sample_rate); !written)
    return fail(written.error());
  return 0;
}

}  // namespace

namespace {

int dispatch(std::span<const std::string_view> args) {
  if (!args.empty() && args[0] == "plugins") return print_catalogue();
  if (!args.empty() && args[0] == "info") return print_info(args.subspan(1));
  if (!args.empty() && args[0] == "process") return process_file(args.subspan(1));
  if (!args.empty()) {
    const auto rest = args.subspan(1);
    if (args[0] == "render") return run_render(rest);
    if (args[0] == "offline") return run_offline(rest);
    if (args[0] == "normalize") return run_normalize(rest);
    if (args[0] == "loudness") return run_loudness(rest);
    if (args[0] == "resample") return run_resample(rest);
    if (args[0] == "stretch") return run_stretch(rest);
    if (args[0] == "pitch") return run_pitch(rest);
    if (args[0] == "speed-ramp") return run_speed_ramp(rest);
    if (args[0] == "transients") return run_transients(rest);
    if (args[0] == "strip-silence") return run_strip_silence(rest);
  }
  return fail(
      "Usage: tessaphon-tool dsp plugins | info | process | render | offline | normalize | "
      "loudness | resample | "
      "stretch | pitch | speed-ramp | transients | strip-silence ....");
}

}  // namespace

int run_dsp(std::span<const std::string_view> args) {
  // A file or a request too large for this machine is refused, not a crash.
  try {
    return dispatch(args);
  } catch (const std::bad_alloc&) {
    return fail("There is not enough memory for this request.");
  } catch (const std::length_error&) {
    return fail("There is not enough memory for this request.");
  }
}

}  // namespace tessaphon::tool
