// `audio info`, `audio decode` and `audio encode`: the audio library's reading and writing front
// driven from the command line, for tests and benchmarks.
#include <bit>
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
#include "tessaphon/audio/encode_audio_file.hpp"

namespace tessaphon::tool {
namespace {

int fail_with(const std::string& sentence) {
  std::fprintf(stderr, "%s\n", sentence.c_str());
  return 1;
}

std::optional<std::vector<std::uint8_t>> read_whole(std::string_view path) {
  std::ifstream in(std::string(path), std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool write_whole(std::string_view path, const void* data, std::size_t size) {
  std::ofstream out(std::string(path), std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

std::optional<std::string_view> extension_of(std::string_view path) {
  const auto slash = path.find_last_of('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return name.substr(dot + 1);
}

nlohmann::json info_json(const audio::AudioInfo& info) {
  nlohmann::json out = nlohmann::json::object();
  if (info.metadata) {
    out["metadata"] = {{"description", info.metadata->description},
                       {"originator", info.metadata->originator},
                       {"originator_reference", info.metadata->originator_reference},
                       {"origination_date", info.metadata->origination_date},
                       {"origination_time", info.metadata->origination_time},
                       {"time_reference", info.metadata->time_reference}};
  } else {
    out["metadata"] = nullptr;
  }
  out["channel_mask"] = info.channel_mask;
  out["mask_channels"] = info.mask_channels;
  out["frames"] = info.frames;
  out["concealed_packets"] = info.concealed_packets;
  out["sample_rate"] = info.sample_rate;
  out["channels"] = info.channels;
  out["sample_format"] = static_cast<int>(info.sample_format);
  out["container"] = std::string(audio::to_text(info.container));
  out["codec"] = info.codec;
  return out;
}

template <typename T>
std::optional<T> parse_number(std::string_view text, int base = 10) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int info_or_decode(std::span<const std::string_view> args, bool decode) {
  const auto bytes = read_whole(args[0]);
  if (!bytes) return fail_with("Could not read \"" + std::string(args[0]) + "\".");
  const auto extension = extension_of(args[0]);
  if (!decode) {
    const auto info = audio::audio_file_info(*bytes, extension);
    if (!info) return fail_with(audio::fmt_audio_error(info.error()));
    std::printf("%s\n", info_json(*info).dump().c_str());
    return 0;
  }
  const auto decoded = audio::decode_audio_file(*bytes, extension);
  if (!decoded) return fail_with(audio::fmt_audio_error(decoded.error()));
  const auto& planes = decoded->buffer.planes;
  const auto frames = decoded->info.frames;
  std::vector<std::uint32_t> interleaved(planes.size() * frames);
  for (std::size_t f = 0; f < frames; ++f)
    for (std::size_t c = 0; c < planes.size(); ++c) {
      // Little-endian bytes whatever the machine.
      const auto bits = std::bit_cast<std::uint32_t>(planes[c][f]);
      interleaved[f * planes.size() + c] = std::endian::native == std::endian::little ? bits : std::byteswap(bits);
    }
  if (!write_whole(args[1], interleaved.data(), interleaved.size() * sizeof(std::uint32_t)))
    return fail_with("Could not write \"" + std::string(args[1]) + "\".");
  std::printf("%s\n", info_json(decoded->info).dump().c_str());
  return 0;
}

constexpr const char* kEncodeUsage =
    "Usage: tessaphon-tool audio encode wav|aiff|flac 16|24|32|32f RATE CHANNELS IN OUT [--mask 0xHEX] [--dither] "
    "[--rf64].";

int encode(std::span<const std::string_view> args) {
  if (args.size() < 6) return fail_with(kEncodeUsage);
  audio::EncodeOptions options;
  if (args[0] == "wav") options.format = audio::OutputFormat::Wav;
  else if (args[0] == "aiff") options.format = audio::OutputFormat::Aiff;
  else if (args[0] == "flac") options.format = audio::OutputFormat::Flac;
  else return fail_with("Unknown output format \"" + std::string(args[0]) + "\"; expected wav, aiff or flac.");
  if (args[1] == "16") options.bit_depth = audio::BitDepth::Int16;
  else if (args[1] == "24") options.bit_depth = audio::BitDepth::Int24;
  else if (args[1] == "32") options.bit_depth = audio::BitDepth::Int32;
  else if (args[1] == "32f") options.bit_depth = audio::BitDepth::Float32;
  else return fail_with("Unknown bit depth \"" + std::string(args[1]) + "\"; expected 16, 24, 32 or 32f.");
  const auto rate = parse_number<std::uint32_t>(args[2]);
  const auto channels = parse_number<std::uint16_t>(args[3]);
  if (!rate || !channels) return fail_with("RATE and CHANNELS must be whole numbers.");
  for (std::size_t i = 6; i < args.size(); ++i) {
    if (args[i] == "--dither") {
      options.dither = true;
    } else if (args[i] == "--rf64") {
      options.force_rf64 = true;
    } else if (args[i] == "--mask" && i + 1 < args.size()) {
      auto text = args[++i];
      if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
      const auto mask = parse_number<std::uint32_t>(text, 16);
      if (!mask) return fail_with("The mask must be a hexadecimal number such as 0x3F.");
      // The layout names as many channels as the mask has speakers.
      options.layout = audio::ChannelLayout{*mask, static_cast<std::uint16_t>(std::popcount(*mask))};
    } else {
      return fail_with(kEncodeUsage);
    }
  }
  const auto bytes = read_whole(args[4]);
  if (!bytes) return fail_with("Could not read \"" + std::string(args[4]) + "\".");
  audio::AudioBuffer buffer;
  buffer.sample_rate = *rate;
  buffer.planes.resize(*channels);
  const std::size_t frames = *channels == 0 ? 0 : bytes->size() / (4u * *channels);
  for (auto& plane : buffer.planes) plane.resize(frames);
  for (std::size_t f = 0; f < frames; ++f)
    for (std::size_t c = 0; c < *channels; ++c) {
      std::uint32_t bits = 0;
      std::memcpy(&bits, bytes->data() + (f * *channels + c) * 4, 4);
      if constexpr (std::endian::native != std::endian::little) bits = std::byteswap(bits);
      buffer.planes[c][f] = std::bit_cast<float>(bits);
    }
  const auto encoded = audio::encode_audio_file(buffer, options);
  if (!encoded) return fail_with(audio::fmt_audio_error(encoded.error()));
  if (!write_whole(args[5], encoded->data(), encoded->size()))
    return fail_with("Could not write \"" + std::string(args[5]) + "\".");
  return 0;
}

}  // namespace

int run_audio(std::span<const std::string_view> args) {
  const auto rest = args.empty() ? args : args.subspan(1);
  if (!args.empty() && args[0] == "info" && rest.size() == 1) return info_or_decode(rest, false);
  if (!args.empty() && args[0] == "decode" && rest.size() == 2) return info_or_decode(rest, true);
  if (!args.empty() && args[0] == "encode") return encode(rest);
  return fail_with("Usage: tessaphon-tool audio info FILE | audio decode FILE OUT | audio encode ...");
}

}  // namespace tessaphon::tool
