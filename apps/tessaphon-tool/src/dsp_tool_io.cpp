#include "dsp_tool_io.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/wav_header.hpp"
#include "tessaphon/dsp/plugins/plugin_factory.hpp"

namespace tessaphon::tool {

int fail(const std::string& sentence) {
  std::fprintf(stderr, "%s\n", sentence.c_str());
  return 1;
}

std::string in_quotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::optional<double> number(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::expected<dsp::PluginBox, std::string> create_with(std::string_view id,
                                                       std::span<const std::string_view> values) {
  auto plugin = dsp::create_builtin_plugin(id);
  if (!plugin) return std::unexpected("Unknown built-in plug-in " + in_quotes(id) + ".");
  for (const auto word : values) {
    const auto equals = word.find('=');
    if (equals == std::string_view::npos)
      return std::unexpected("Expected PARAM=VALUE, got " + in_quotes(word) + ".");
    const auto name = word.substr(0, equals);
    const auto value = number(word.substr(equals + 1));
    if (!value)
      return std::unexpected("The value of " + in_quotes(name) +
                             " is not a number: " + in_quotes(word.substr(equals + 1)) + ".");
    if (!plugin->set_param(name, static_cast<float>(*value)))
      return std::unexpected("Unknown parameter " + in_quotes(name) + " of " + in_quotes(id) + ".");
  }
  return plugin;
}

std::expected<AudioFile, std::string> read_audio_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("Could not open " + in_quotes(path) + " for reading.");
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  const auto dot = path.rfind('.');
  const std::optional<std::string_view> extension =
      dot == std::string::npos
          ? std::nullopt
          : std::optional<std::string_view>(std::string_view(path).substr(dot + 1));
  auto decoded = audio::decode_audio_file(bytes, extension);
  if (!decoded)
    return std::unexpected("Could not read " + in_quotes(path) + ": " +
                           audio::fmt_audio_error(decoded.error()) + ".");
  AudioFile file{std::move(decoded->buffer.planes), decoded->buffer.sample_rate};
  std::size_t frames = file.channels.empty() ? 0 : file.channels[0].size();
  for (const auto& c : file.channels) frames = std::min(frames, c.size());
  for (auto& c : file.channels) c.resize(frames);
  return file;
}

std::expected<void, std::string> write_float_wav(const std::string& path,
                                                 std::span<const std::vector<float>> channels,
                                                 std::uint32_t rate) {
  std::size_t frames = channels.empty() ? 0 : channels[0].size();
  for (const auto& c : channels) frames = std::min(frames, c.size());
  audio::WavHeaderArgs header_args;
  header_args.channels = channels.size();
  header_args.sample_rate = rate;
  header_args.bits_per_sample = 32;
  header_args.is_float = true;
  const auto header = audio::build_wav_header(header_args, frames);
  if (!header)
    return std::unexpected("Could not write " + in_quotes(path) + ": " +
                           audio::fmt_audio_error(header.error()) + ".");
  std::vector<char> data(frames * channels.size() * 4);
  for (std::size_t i = 0; i < frames; ++i)
    for (std::size_t c = 0; c < channels.size(); ++c) {
      std::uint32_t bits;
      std::memcpy(&bits, &channels[c][i], 4);
      char* at = data.data() + (i * channels.size() + c) * 4;
      for (int b = 0; b < 4; ++b) at[b] = static_cast<char>((bits >> (8 * b)) & 0xFF);
    }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header->data()),
            static_cast<std::streamsize>(header->size()));
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) return std::unexpected("Could not write " + in_quotes(path) + ".");
  return {};
}

std::optional<double> ParsedWords::option(std::string_view name) const {
  for (const auto& [n, v] : options)
    if (n == name) return v;
  return std::nullopt;
}

std::expected<ParsedWords, std::string> parse_words(std::span<const std::string_view> args,
                                                    std::span<const std::string_view> known) {
  ParsedWords words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!args[i].starts_with("--")) {
      words.positional.push_back(args[i]);
      continue;
    }
    if (std::find(known.begin(), known.end(), args[i]) == known.end())
      return std::unexpected("Unknown option " + in_quotes(args[i]) + ".");
    const auto value = i + 1 < args.size() ? number(args[i + 1]) : std::nullopt;
    if (!value) return std::unexpected("The option " + in_quotes(args[i]) + " needs a number.");
    words.options.emplace_back(args[i], *value);
    ++i;
  }
  return words;
}

}  // namespace tessaphon::tool
