// `dsp plugins`, `dsp info` and `dsp process`: the built-in plug-ins driven from the command line.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "areas.hpp"
#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/wav_header.hpp"
#include "tessaphon/dsp/plugins/plugin_factory.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/engine/inspect/plugin_records.hpp"

namespace tessaphon::tool {
namespace {

constexpr std::size_t kBlock = 1024;

int fail(const std::string& sentence) {
  std::fprintf(stderr, "%s\n", sentence.c_str());
  return 1;
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::optional<double> number(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int print_catalogue() {
  for (const auto& d : dsp::builtin_descriptors()) std::printf("%s\n", engine::json_text(engine::plugin_row(d)).c_str());
  return 0;
}

// Creates the built-in and sets each PARAM=VALUE in order; the error is the sentence to show.
std::expected<dsp::PluginBox, std::string> create_with(std::string_view id, std::span<const std::string_view> values) {
  auto plugin = dsp::create_builtin_plugin(id);
  if (!plugin) return std::unexpected("Unknown built-in plug-in " + in_quotes(id) + ".");
  for (const auto word : values) {
    const auto equals = word.find('=');
    if (equals == std::string_view::npos) return std::unexpected("Expected PARAM=VALUE, got " + in_quotes(word) + ".");
    const auto name = word.substr(0, equals);
    const auto value = number(word.substr(equals + 1));
    if (!value) return std::unexpected("The value of " + in_quotes(name) + " is not a number: " + in_quotes(word.substr(equals + 1)) + ".");
    if (!plugin->set_param(name, static_cast<float>(*value)))
      return std::unexpected("Unknown parameter " + in_quotes(name) + " of " + in_quotes(id) + ".");
  }
  return plugin;
}

int print_info(std::span<const std::string_view> args) {
  if (args.empty()) return fail("Usage: tessaphon-tool dsp info ID [--rate HZ] [--channels N] [PARAM=VALUE...].");
  float rate = 48000.0f;
  std::size_t channels = 2;
  std::vector<std::string_view> values;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--rate" || args[i] == "--channels") {
      const auto given = i + 1 < args.size() ? number(args[i + 1]) : std::nullopt;
      if (!given || *given < 0.0) return fail("The option " + in_quotes(args[i]) + " needs a number that is not negative.");
      if (args[i] == "--rate") rate = static_cast<float>(*given);
      else channels = static_cast<std::size_t>(*given);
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
  if (args.size() < 3) return fail("Usage: tessaphon-tool dsp process ID [PARAM=VALUE...] IN.wav OUT.wav.");
  const std::string in_path(args[args.size() - 2]);
  const std::string out_path(args[args.size() - 1]);
  auto plugin = create_with(args[0], args.subspan(1, args.size() - 3));
  if (!plugin) return fail(plugin.error());

  std::ifstream in(in_path, std::ios::binary);
  if (!in) return fail("Could not open " + in_quotes(in_path) + " for reading.");
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto audio = audio::decode_audio_file(bytes, std::string_view("wav"));
  if (!audio) return fail("Could not read " + in_quotes(in_path) + ": " + audio::fmt_audio_error(audio.error()) + ".");

  auto& channels = audio->channels;
  std::size_t frames = channels.empty() ? 0 : channels[0].size();
  for (const auto& c : channels) frames = std::min(frames, c.size());
  for (auto& c : channels) c.resize(frames);
  (*plugin)->prepare(kBlock, channels.size(), static_cast<float>(audio->sample_rate));
  std::vector<std::vector<float>> block(channels.size());
  for (std::size_t start = 0; start < frames; start += kBlock) {
    const std::size_t n = std::min(kBlock, frames - start);
    for (std::size_t c = 0; c < channels.size(); ++c) block[c].assign(channels[c].begin() + start, channels[c].begin() + start + n);
    (*plugin)->process(block, n);
    for (std::size_t c = 0; c < channels.size(); ++c) std::copy(block[c].begin(), block[c].end(), channels[c].begin() + start);
  }

  audio::WavHeaderArgs header_args;
  header_args.channels = channels.size();
  header_args.sample_rate = audio->sample_rate;
  header_args.bits_per_sample = 32;
  header_args.is_float = true;
  const auto header = audio::build_wav_header(header_args, frames);
  if (!header) return fail("Could not write " + in_quotes(out_path) + ": " + audio::fmt_audio_error(header.error()) + ".");
  std::vector<char> data(frames * channels.size() * 4);
  for (std::size_t i = 0; i < frames; ++i)
    for (std::size_t c = 0; c < channels.size(); ++c) {
      std::uint32_t bits;
      std::memcpy(&bits, &channels[c][i], 4);
      char* at = data.data() + (i * channels.size() + c) * 4;
      for (int b = 0; b < 4; ++b) at[b] = static_cast<char>((bits >> (8 * b)) & 0xFF);
    }
  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header->data()), static_cast<std::streamsize>(header->size()));
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) return fail("Could not write " + in_quotes(out_path) + ".");
  return 0;
}

}  // namespace

int run_dsp(std::span<const std::string_view> args) {
  if (!args.empty() && args[0] == "plugins") return print_catalogue();
  if (!args.empty() && args[0] == "info") return print_info(args.subspan(1));
  if (!args.empty() && args[0] == "process") return process_file(args.subspan(1));
  return fail("Usage: tessaphon-tool dsp plugins | info ID ... | process ID ... IN.wav OUT.wav.");
}

}  // namespace tessaphon::tool
