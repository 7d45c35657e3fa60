// `playback devices` and `playback take`: the audio devices as the settings list them, and a file
// recorded through the capture ring and the take writer as if a device had delivered it.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "areas.hpp"
#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/engine/io/take_paths.hpp"
#include "tessaphon/playback/audio_input.hpp"
#include "tessaphon/playback/devices.hpp"

namespace tessaphon::tool {
namespace {

constexpr std::size_t kChunkFrames = 1024;

int fail_with(const std::string& sentence) {
  std::fprintf(stderr, "%s\n", sentence.c_str());
  return 1;
}

std::optional<std::uint64_t> whole_number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

nlohmann::json device_json(const playback::AudioDeviceInfo& d) {
  return {{"name", d.name},
          {"sample_rates", d.sample_rates},
          {"buffer_min", d.buffer_min ? nlohmann::json(*d.buffer_min) : nlohmann::json(nullptr)},
          {"buffer_max", d.buffer_max ? nlohmann::json(*d.buffer_max) : nlohmann::json(nullptr)},
          {"max_channel_count", d.max_channel_count},
          {"is_default", d.is_default}};
}

int print_devices() {
  nlohmann::json hosts = nlohmann::json::array();
  for (const playback::AudioHostInfo& host : playback::list_audio_hosts()) {
    nlohmann::json outputs = nlohmann::json::array(), inputs = nlohmann::json::array();
    for (const auto& d : host.outputs) outputs.push_back(device_json(d));
    for (const auto& d : host.inputs) inputs.push_back(device_json(d));
    hosts.push_back({{"name", host.name}, {"outputs", outputs}, {"inputs", inputs}, {"is_default", host.is_default}});
  }
  std::printf("%s\n", hosts.dump().c_str());
  return 0;
}

int record_take(std::span<const std::string_view> args) {
  if (args.size() < 2) return fail_with("Usage: tessaphon-tool playback take IN.wav FIRST.wav [--map I,J,...] [--max-samples N].");
  const std::string in_path(args[0]);
  const std::filesystem::path first{std::string(args[1])};
  std::optional<std::vector<std::uint64_t>> map;
  std::uint64_t max_samples = std::uint64_t{1} << 30;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (i + 1 >= args.size()) return fail_with("The option \"" + std::string(args[i]) + "\" needs a value.");
    const std::string_view value = args[++i];
    if (args[i - 1] == "--max-samples") {
      const auto n = whole_number(value);
      if (!n || *n == 0) return fail_with("--max-samples needs a whole number above 0, not \"" + std::string(value) + "\".");
      max_samples = *n;
    } else if (args[i - 1] == "--map") {
      map.emplace();
      for (std::size_t start = 0; start <= value.size();) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        const auto index = whole_number(value.substr(start, comma - start));
        if (!index) return fail_with("--map needs input channel numbers separated by commas, not \"" + std::string(value) + "\".");
        map->push_back(*index);
        start = comma + 1;
      }
    } else {
      return fail_with("Unknown option \"" + std::string(args[i - 1]) + "\".");
    }
  }
  std::ifstream in(in_path, std::ios::binary);
  if (!in) return fail_with(in_path + ": cannot be read.");
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto decoded = audio::decode_audio_file(bytes, "wav");
  if (!decoded) return fail_with(in_path + ": " + audio::fmt_audio_error(decoded.error()));
  const std::uint64_t channels = std::max<std::size_t>(decoded->buffer.planes.size(), 1);
  std::vector<std::uint64_t> take_channels = map.value_or(std::vector<std::uint64_t>{});
  if (!map)
    for (std::uint64_t c = 0; c < channels; ++c) take_channels.push_back(c);

  playback::AudioInput input = playback::detached_audio_input("File", channels, decoded->buffer.sample_rate);
  playback::CaptureState capture = playback::new_capture_state(input.ring, input.monitor, channels);
  auto started = playback::start_recording(input, {{take_channels, 1, first}}, engine::take_part_path, max_samples);
  if (!started) return fail_with(started.error());

  const std::size_t frames = decoded->buffer.planes.empty() ? 0 : decoded->buffer.planes[0].size();
  std::vector<float> chunk(kChunkFrames * channels);
  for (std::size_t at = 0; at < frames; at += kChunkFrames) {
    const std::size_t n = std::min(kChunkFrames, frames - at);
    for (std::size_t f = 0; f < n; ++f)
      for (std::size_t c = 0; c < channels; ++c)
        chunk[f * channels + c] = c < decoded->buffer.planes.size() ? decoded->buffer.planes[c][at + f] : 0.0f;
    // As a device thread would be, but without losing anything: wait for the writer to make room.
    while (input.ring->capacity() - input.ring->waiting() < n * channels)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    playback::capture_chunk_f32(capture, std::span(chunk.data(), n * channels));
  }
  const playback::RecordingResult result = playback::stop_recording(input);
  nlohmann::json files = nlohmann::json::array();
  for (const auto& f : result.files) files.push_back(f.path.string());
  const nlohmann::json out{{"error", result.error ? nlohmann::json(*result.error) : nlohmann::json(nullptr)},
                           {"files", files}};
  std::printf("%s\n", out.dump().c_str());
  return 0;
}

}  // namespace

int run_playback(std::span<const std::string_view> args) {
  if (!args.empty() && args[0] == "devices") return print_devices();
  if (!args.empty() && args[0] == "take") return record_take(args.subspan(1));
  return fail_with("Usage: tessaphon-tool playback devices | take IN.wav FIRST.wav [--map I,J,...] [--max-samples N].");
}

}  // namespace tessaphon::tool
