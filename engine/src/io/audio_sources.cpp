#include "tessaphon/engine/io/audio_sources.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/dsp/resample.hpp"
#include "tessaphon/engine/session/text_filters.hpp"

namespace tessaphon::engine {
namespace {

// The stem of the last component when it is a plain UTF-8 name; else the whole text.
std::string source_name(std::string_view name) {
  const std::filesystem::path path{std::string(name)};
  const std::filesystem::path last = path.filename();
  if (last.empty() || last == "." || last == "..") return std::string(name);
  const std::string stem = last.stem().native();
  if (stem.empty() || !base::is_valid_utf8(stem)) return std::string(name);
  return stem;
}

// The number a stored path reserves: 1 for "{stem}.wav", n >= 2 for "{stem}-{n}.wav".
std::optional<std::uint64_t> reserved_number(std::string_view path, std::string_view stem) {
  constexpr std::string_view folder = "Audio Files/";
  constexpr std::string_view ext = ".wav";
  if (!path.starts_with(folder) || !path.ends_with(ext)) return std::nullopt;
  path.remove_prefix(folder.size());
  path.remove_suffix(ext.size());
  if (!path.starts_with(stem)) return std::nullopt;
  path.remove_prefix(stem.size());
  if (path.empty()) return 1;
  if (path.front() != '-') return std::nullopt;
  path.remove_prefix(1);
  if (path.empty() || path.front() == '0') return std::nullopt;
  if (!std::all_of(path.begin(), path.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(path.data(), path.data() + path.size(), number);
  if (error != std::errc{} || end != path.data() + path.size() || number < 2) return std::nullopt;
  return number;
}

// Whether anything (file, folder, link, even a dangling one) already has this name beside the
// session, so a later save never writes over audio it did not make.
bool taken_on_disk(const tssn::Session& session, const std::string& relative) {
  if (!session.file_path) return false;
  const std::filesystem::path beside = std::filesystem::path(*session.file_path).parent_path() / relative;
  struct stat info {};
  return ::lstat(beside.c_str(), &info) == 0;
}

std::string new_source_path(const tssn::Session& session, std::string_view name) {
  const std::string stem = sanitize_file_stem(name);
  std::set<std::uint64_t> used;
  for (const tssn::Source& source : session.sources) {
    if (auto number = reserved_number(source.path, stem)) used.insert(*number);
  }
  for (std::uint64_t n = 1;; ++n) {
    if (used.contains(n)) continue;
    std::string path = "Audio Files/" + stem + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".wav";
    if (!taken_on_disk(session, path)) return path;
  }
}

}  // namespace

std::expected<std::uint64_t, std::string> add_audio_source(tssn::Session& session, std::string_view name,
                                                           std::shared_ptr<const tssn::SourceAudio> audio,
                                                           std::optional<std::string> path,
                                                           tssn::SourceFormat format) {
  auto id = tssn::allocate_id(session);
  if (!id) return id;
  tssn::Source source;
  source.id = *id;
  source.name = source_name(name);
  source.path = path ? std::move(*path) : new_source_path(session, source.name);
  if (audio) {
    source.channels = static_cast<std::uint16_t>(
        std::min<std::size_t>(audio->channels.size(), std::numeric_limits<std::uint16_t>::max()));
    source.frames = audio->frames();
  }
  source.sample_rate = session.sample_rate;
  source.format = format;
  source.time_reference = 0;
  source.unsaved = true;
  session.sources.push_back(std::move(source));
  tssn::insert_source_audio(session.source_audio, *id, std::move(audio));
  return id;
}

std::expected<std::uint64_t, std::string> conform_sample_rate(tssn::Session& session, std::string_view name,
                                                              audio::DecodedAudio audio,
                                                              std::optional<std::string> path,
                                                              tssn::SourceFormat format) {
  if (audio.buffer.sample_rate != 0 && audio.buffer.sample_rate != session.sample_rate) {
    audio.buffer.planes = dsp::resample_windowed_sinc(audio.buffer.planes, audio.buffer.sample_rate, session.sample_rate);
    audio.buffer.sample_rate = session.sample_rate;
  }
  return add_audio_source(session, name, tssn::build_source_audio(std::move(audio)), std::move(path), format);
}

std::expected<audio::DecodedAudio, ConformRefusal> conform_audio_for_import(audio::DecodedAudio audio,
                                                                            std::uint32_t target_rate,
                                                                            std::uint64_t max_samples) {
  const std::uint32_t rate = audio.buffer.sample_rate == 0 ? 1 : audio.buffer.sample_rate;
  if (std::uint64_t{rate} * 128 < target_rate) {
    return std::unexpected(ConformRefusal{ConformRefusal::Kind::RateTooLow, rate, target_rate});
  }
  std::size_t frames = audio.buffer.planes.empty() ? 0 : std::numeric_limits<std::size_t>::max();
  for (const auto& channel : audio.buffer.planes) frames = std::min(frames, channel.size());
  const double channels = static_cast<double>(std::min<std::size_t>(audio.buffer.planes.size(), 65535));
  const double estimate = channels * static_cast<double>(frames) * target_rate / rate;
  if (estimate > static_cast<double>(max_samples)) {
    return std::unexpected(ConformRefusal{ConformRefusal::Kind::TooLarge, rate, target_rate});
  }
  if (rate != target_rate) {
    audio.buffer.planes = dsp::resample_windowed_sinc(audio.buffer.planes, rate, target_rate);
    audio.buffer.sample_rate = target_rate;
  }
  return audio;
}

std::string conform_refusal_text(const ConformRefusal& refusal) {
  if (refusal.kind == ConformRefusal::Kind::TooLarge) return "file is too large to import";
  return "its " + std::to_string(refusal.source_rate) + " Hz sample rate is too low to convert to the session's " +
         std::to_string(refusal.target_rate) + " Hz (at most 128-fold)";
}

}  // namespace tessaphon::engine
