// `mix mixdown|track|commit SESSION OUT --end N [--start N] [--track ID] [--bus ID] [--depth 24|32f]`:
// renders a session document offline through the mix graph into a WAV file at the session rate.
#include <fcntl.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "areas.hpp"
#include "tessaphon/audio/audio_sink.hpp"
#include "tessaphon/audio/stream_writer.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/io/session_open.hpp"
#include "tessaphon/mix/offline_mixdown.hpp"

namespace tessaphon::tool {
namespace {

constexpr std::string_view kUsage =
    "Usage: tessaphon-tool mix mixdown|track|commit SESSION OUT --end N [--start N] [--track ID] [--bus ID] "
    "[--depth 24|32f].";

int fail_mix(const std::string& sentence) {
  std::fprintf(stderr, "%s\n", sentence.c_str());
  return 1;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

template <class T>
std::optional<T> whole_number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct MixArgs {
  std::string_view verb;
  std::string_view session;
  std::string_view out;
  std::int64_t start = 0;
  std::optional<std::int64_t> end;
  std::optional<std::uint64_t> track;
  std::optional<std::uint64_t> bus;
  audio::BitDepth depth = audio::BitDepth::Float32;
};

std::expected<MixArgs, std::string> parse_mix_args(std::span<const std::string_view> args) {
  if (args.size() < 3) return std::unexpected(std::string(kUsage));
  MixArgs a;
  a.verb = args[0];
  if (a.verb != "mixdown" && a.verb != "track" && a.verb != "commit") {
    return std::unexpected("Unknown mix command " + quoted(a.verb) + "; use mixdown, track or commit.");
  }
  a.session = args[1];
  a.out = args[2];
  for (std::size_t i = 3; i < args.size(); i += 2) {
    const auto option = args[i];
    if (i + 1 >= args.size()) return std::unexpected("The option " + quoted(option) + " needs a value.");
    const auto value = args[i + 1];
    if (option == "--start" || option == "--end") {
      const auto n = whole_number<std::int64_t>(value);
      if (!n) return std::unexpected("The option " + quoted(option) + " needs a whole number of samples, not " + quoted(value) + ".");
      (option == "--start" ? a.start : a.end.emplace()) = *n;
    } else if (option == "--track" || option == "--bus") {
      const auto n = whole_number<std::uint64_t>(value);
      if (!n) return std::unexpected("The option " + quoted(option) + " needs an id, not " + quoted(value) + ".");
      (option == "--track" ? a.track : a.bus) = *n;
    } else if (option == "--depth") {
      if (value == "24") a.depth = audio::BitDepth::Int24;
      else if (value == "32f") a.depth = audio::BitDepth::Float32;
      else return std::unexpected("The option \"--depth\" takes 24 or 32f, not " + quoted(value) + ".");
    } else {
      return std::unexpected("Unknown option " + quoted(option) + ". " + std::string(kUsage));
    }
  }
  if (!a.end) return std::unexpected("The option \"--end\" is required.");
  if (*a.end <= a.start) return std::unexpected("The end must lie after the start.");
  if (a.verb != "mixdown" && !a.track) return std::unexpected("The " + std::string(a.verb) + " command needs --track ID.");
  if (a.verb != "mixdown" && a.bus) return std::unexpected("The option \"--bus\" belongs to mixdown only.");
  return a;
}

std::expected<audio::AudioStreamWriter, std::string> open_writer(std::string_view path, std::uint64_t channels,
                                                                 std::uint32_t rate, audio::BitDepth depth) {
  if (channels == 0 || channels > 65535) return std::unexpected(std::string("There is nothing to render."));
  const int fd = ::open(std::string(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected("Could not create " + quoted(path) + ".");
  audio::EncodeOptions settings;
  settings.bit_depth = depth;
  settings.format = audio::OutputFormat::Wav;
  auto writer = audio::open_stream_writer(audio::AudioSink::to_file(base::FileHandle(fd), 1 << 20), settings, rate,
                                          static_cast<std::uint16_t>(channels));
  if (!writer) return std::unexpected("Could not write " + quoted(path) + ": " + audio::fmt_audio_error(writer.error()) + ".");
  return std::move(*writer);
}

std::expected<void, std::string> write_block(audio::AudioStreamWriter& writer, std::span<const std::vector<float>> buffers,
                                             std::uint64_t offset, std::uint64_t frames, std::string_view path) {
  std::vector<std::span<const float>> slices;
  for (const auto& b : buffers) slices.emplace_back(b.data() + offset, frames);
  if (auto written = audio::write_planar_block(writer, slices, frames); !written) {
    return std::unexpected("Could not write " + quoted(path) + ": " + audio::fmt_audio_error(written.error()) + ".");
  }
  return {};
}

int finish(audio::AudioStreamWriter writer, std::string_view path) {
  if (auto done = audio::finish_stream_writer(std::move(writer)); !done) {
    return fail_mix("Could not write " + quoted(path) + ": " + audio::fmt_audio_error(done.error()) + ".");
  }
  return 0;
}

}  // namespace

int run_mix(std::span<const std::string_view> args) {
  const auto parsed = parse_mix_args(args);
  if (!parsed) return fail_mix(parsed.error());
  const MixArgs& a = *parsed;
  engine::Engine engine = engine::engine_new(tssn::new_session());
  const std::filesystem::path document(a.session);
  const auto opened = engine::open_session_file_as(engine, document, document);
  if (!opened) return fail_mix(opened.error());
  if (!opened->empty()) return fail_mix("A source could not be read: " + opened->front() + ".");
  const tssn::Session& session = engine.session();
  const std::uint32_t rate = session.sample_rate;

  if (a.verb == "mixdown") {
    const auto target = a.bus ? mix::MixdownTarget::of_bus(*a.bus) : mix::MixdownTarget::main();
    const std::uint64_t channels = mix::mixdown_channel_count(session, target);
    if (a.bus && channels == 0) return fail_mix("The session has no bus with the id " + std::to_string(*a.bus) + ".");
    auto writer = open_writer(a.out, channels, rate, a.depth);
    if (!writer) return fail_mix(writer.error());
    auto render = mix::new_offline_mix(session, target, a.start, *a.end, mix::kOfflineBlock);
    while (const auto block = mix::mixdown_offline(render, session)) {
      if (auto w = write_block(*writer, block->buffers, 0, block->frames, a.out); !w) return fail_mix(w.error());
    }
    return finish(std::move(*writer), a.out);
  }

  const tssn::Track* track = session.tracks.find_if([&](const tssn::Track& t) { return t.id == *a.track; });
  if (track == nullptr) return fail_mix("The session has no track with the id " + std::to_string(*a.track) + ".");
  // A render is held whole in memory; refuse what would pass its sample cap rather than cut it short.
  const std::uint64_t frames = static_cast<std::uint64_t>(*a.end - a.start);
  const std::uint64_t channels =
      a.verb == "track" ? mix::track_render_channels(*track) : mix::commit_render_channels(*track);
  if (frames > mix::kMaxRenderSamples / std::max<std::uint64_t>(channels, 1)) {
    return fail_mix("The range is too long to render at once: at most " +
                    std::to_string(mix::kMaxRenderSamples / std::max<std::uint64_t>(channels, 1)) + " samples of " +
                    std::to_string(channels) + " channels.");
  }
  const auto result = a.verb == "track" ? mix::render_track_offline(session, *a.track, a.start, *a.end)
                                        : mix::render_track_commit(session, *a.track, a.start, *a.end);
  auto writer = open_writer(a.out, result.size(), rate, a.depth);
  if (!writer) return fail_mix(writer.error());
  const std::uint64_t length = result.empty() ? 0 : result.front().size();
  for (std::uint64_t at = 0; at < length; at += mix::kOfflineBlock) {
    const std::uint64_t n = std::min<std::uint64_t>(mix::kOfflineBlock, length - at);
    if (auto w = write_block(*writer, result, at, n, a.out); !w) return fail_mix(w.error());
  }
  return finish(std::move(*writer), a.out);
}

}  // namespace tessaphon::tool
