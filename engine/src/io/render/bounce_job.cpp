#include "tessaphon/engine/io/render/bounce_job.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/dsp/offline/render.hpp"
#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/engine/io/file_failures.hpp"
#include "tessaphon/engine/io/render/export_file.hpp"
#include "tessaphon/engine/io/temp_file.hpp"
#include "tessaphon/host/file_ops.hpp"
#include "tessaphon/mix/channel_matrix.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

namespace {

// Bounce files are written through a buffer this large.
constexpr std::size_t kBounceWriteBuffer = std::size_t{1} << 20;

mix::MixdownTarget mixdown_target(BounceSource source) {
  return source.bus ? mix::MixdownTarget::of_bus(source.bus_id) : mix::MixdownTarget::main();
}

// The speaker layout recorded in the file for a source of `channels` channels.
tssn::ChannelFormat bounce_layout(const tssn::Session& session, BounceSource source, std::uint64_t channels) {
  constexpr tssn::ChannelFormat kStereo{tssn::ChannelVariant::Stereo, 0};
  if (source.bus) {
    for (const auto& bus : session.busses)
      if (bus.id == source.bus_id) return bus.format;
    return kStereo;
  }
  if (channels < 3 || session.outputs.empty()) return kStereo;
  const tssn::ChannelFormat first = session.outputs.front().format;
  if (first.variant == tssn::ChannelVariant::Ambisonics && tssn::channel_count(first) > 16) return kStereo;
  return first;
}

// The loudness weight of each channel follows its speaker: the LFE is left out, surrounds count
// more, so a surround bounce is measured as it is heard.
std::vector<dsp::SpeakerRole> loudness_roles(tssn::ChannelFormat format, std::uint64_t channels) {
  using R = dsp::SpeakerRole;
  // By the mix's speaker numbering: L, R, C, LFE, Ls, Rs, Lc, Rc, Cs, Lss, Rss, Lrs, Rrs, Lw, Rw,
  // then the heights.
  constexpr R kByMixRole[] = {R::Left,  R::Right,        R::Centre,        R::Lfe,          R::LeftSurround,
                              R::RightSurround, R::Other, R::Other,         R::Other,        R::LeftSideSurround,
                              R::RightSideSurround, R::LeftSurround, R::RightSurround, R::LeftWide, R::RightWide};
  if (format.variant == tssn::ChannelVariant::Ambisonics) return {};
  const auto roles = mix::layout_roles(format.variant);
  if (roles.size() != channels) return {};
  std::vector<R> result;
  for (const auto role : roles) result.push_back(role < std::size(kByMixRole) ? kByMixRole[role] : R::Other);
  return result;
}

fs::path temporary_path_for(const fs::path& target) {
  const fs::path name = target.filename();
  const bool ordinary = !name.empty() && name != "." && name != "..";
  const std::string part = (ordinary ? path_text_lossy(name) : std::string("bounce")) + ".part";
  return target.parent_path() / part;
}

CommandError target_failure(const fs::path& target, std::string_view reason) {
  return CommandError::message(fmt::format("{}: {}", path_text_lossy(target), reason));
}

float level_db(float linear) {
  if (std::isnan(linear)) return -144.0f;
  if (std::isinf(linear)) return std::numeric_limits<float>::max();
  return std::max(20.0f * std::log10(std::fabs(linear)), -144.0f);
}

void move_job(BounceJob& to, BounceJob& from) {
  to.source = from.source;
  to.session = std::move(from.session);
  to.renderer = std::move(from.renderer);
  to.encoder = std::move(from.encoder);
  from.encoder.reset();
  to.target = std::move(from.target);
  to.temporary = std::move(from.temporary);
  from.temporary.clear();
  to.buffers = std::move(from.buffers);
  to.meter = std::move(from.meter);
  to.start = from.start;
  to.end = from.end;
  to.position = from.position;
  to.gain = from.gain;
  to.peak = from.peak;
  to.fold_down = from.fold_down;
  to.normalize = from.normalize;
  to.analysis_pending = from.analysis_pending;
  to.measure_loudness = from.measure_loudness;
}

}  // namespace

BounceJob::BounceJob(BounceJob&& other) noexcept { move_job(*this, other); }

BounceJob& BounceJob::operator=(BounceJob&& other) noexcept {
  if (this != &other) {
    release_bounce_job(*this);
    move_job(*this, other);
  }
  return *this;
}

BounceJob::~BounceJob() { release_bounce_job(*this); }

void release_bounce_job(BounceJob& job) {
  job.encoder.reset();  // closes the file
  if (!job.temporary.empty()) {
    (void)host::SystemFileOps{}.remove_file(job.temporary.native());
    job.temporary.clear();
  }
}

std::expected<void, CommandError> check_bounce_length(std::string_view command, std::uint32_t sample_rate,
                                                      std::int64_t start, std::int64_t end) {
  const std::int64_t frames = base::saturating_sub(end, start);
  const std::int64_t limit = base::round_to_i64(static_cast<double>(sample_rate) * kBounceSecondsLimit);
  if (frames > limit)
    return std::unexpected(CommandError::bad_parameters(std::string(command), "bounces are limited to 4 hours"));
  return {};
}

std::expected<BounceJob, CommandError> bounce_mix(std::shared_ptr<const tssn::Session> session,
                                                  const fs::path& target, std::int64_t start, std::int64_t end,
                                                  const BounceOptions& options, BounceSource source, bool normalize,
                                                  bool fold_down) {
  if (auto allowed = check_bounce_length("file.bounce_mix", session->sample_rate, start, end); !allowed)
    return std::unexpected(allowed.error());
  const mix::MixdownTarget renders = mixdown_target(source);
  std::uint64_t channels = mix::mixdown_channel_count(*session, renders);
  tssn::ChannelFormat layout = bounce_layout(*session, source, channels);
  std::optional<tssn::ChannelFormat> fold;
  if (fold_down && channels >= 3) {
    fold = layout;
    layout = {tssn::ChannelVariant::Stereo, 0};
    channels = 2;
  }

  BounceJob job;
  const fs::path temporary = temporary_path_for(target);
  for (const fs::path* path : {&target, &temporary}) {
    if (auto allowed = check_file_write(*path); !allowed)
      return std::unexpected(CommandError::message(std::move(allowed.error())));
  }

  audio::EncodeOptions writer;
  if (options.broadcast) {
    writer.metadata = options.broadcast;
  } else {
    audio::BwfMetadata broadcast;
    broadcast.time_reference =
        static_cast<std::uint64_t>(std::max<std::int64_t>(base::saturating_add(session->timecode_start, start), 0));
    writer.metadata = broadcast;
  }
  const std::uint32_t mask = tssn::channel_mask(layout);
  const auto file_channels = static_cast<std::uint16_t>(std::min<std::uint64_t>(channels, 65535));
  writer.layout = audio::ChannelLayout{static_cast<std::uint64_t>(std::popcount(mask)) == channels ? mask : 0,
                                       file_channels};
  writer.dither = options.dither;
  writer.bit_depth = options.bit_depth;
  writer.format = options.format;

  auto file = create_temp_file(temporary.native());
  if (!file) return std::unexpected(target_failure(target, audio::fmt_audio_error(audio::AudioError::io(file.error()))));
  job.temporary = temporary;  // from here on, dropping the job deletes it
  auto encoder = audio::open_stream_writer(audio::AudioSink::to_file(std::move(*file), kBounceWriteBuffer), writer,
                                           session->sample_rate, file_channels);
  if (!encoder) return std::unexpected(target_failure(target, audio::fmt_audio_error(encoder.error())));
  const auto frames = static_cast<std::uint64_t>(std::max<std::int64_t>(base::saturating_sub(end, start), 0));
  if (auto room = audio::check_room_for_frames(*encoder, frames); !room)
    return std::unexpected(target_failure(target, audio::fmt_audio_error(room.error())));

  job.source = source;
  job.encoder = std::move(*encoder);
  job.target = target;
  job.renderer = mix::new_offline_mix(*session, renders, start, end, kBounceBlockFrames);
  job.meter = dsp::new_loudness_meter(channels, static_cast<float>(session->sample_rate),
                                      loudness_roles(layout, channels));
  job.start = start;
  job.end = end;
  job.fold_down = fold;
  job.normalize = normalize;
  job.analysis_pending = normalize;
  job.session = std::move(session);
  return job;
}

void take_bounce_block(std::vector<std::vector<float>>& buffers, std::span<const std::vector<float>> block,
                       std::uint64_t frames, float gain, std::optional<tssn::ChannelFormat> fold_down) {
  std::vector<std::vector<float>> folded;
  if (fold_down) {
    folded = mix::fold_to_stereo(*fold_down, block);
    block = folded;
  }
  buffers.resize(block.size());
  for (std::size_t c = 0; c < block.size(); ++c) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, block[c].size()));
    buffers[c].resize(n);
    for (std::size_t i = 0; i < n; ++i) buffers[c][i] = block[c][i] * gain;
  }
}

std::expected<bool, CommandError> advance_bounce(BounceJob& job) {
  const auto block = mix::mixdown_offline(job.renderer, *job.session);
  if (!block) {
    if (!job.analysis_pending) return true;
    // The measuring pass is over: the writing pass renders the same range again with the gain
    // that brings the peak to the normalised level.
    job.gain = job.peak > 0.0f ? kNormalizedPeak / job.peak : 1.0f;
    job.peak = 0.0f;
    job.position = 0;
    job.analysis_pending = false;
    job.renderer = mix::new_offline_mix(*job.session, mixdown_target(job.source), job.start, job.end,
                                        kBounceBlockFrames);
    return false;
  }
  take_bounce_block(job.buffers, block->buffers, block->frames, job.gain, job.fold_down);
  job.position += block->frames;
  for (const auto& channel : job.buffers) job.peak = std::max(job.peak, dsp::peak_abs_f32(channel));
  if (job.analysis_pending || !job.encoder) return false;
  if (job.measure_loudness) dsp::loudness_meter_process(job.meter, job.buffers, block->frames);
  std::vector<std::span<const float>> slices(job.buffers.begin(), job.buffers.end());
  if (auto written = audio::write_planar_block(*job.encoder, slices, block->frames); !written)
    return std::unexpected(target_failure(job.target, audio::fmt_audio_error(written.error())));
  return false;
}

std::expected<bool, CommandError> advance_bounce_until(BounceJob& job, const std::function<bool()>& out_of_time) {
  do {
    auto done = advance_bounce(job);
    if (!done || *done) return done;
  } while (!out_of_time());
  return false;
}

std::expected<BounceSummary, CommandError> finish_bounce(BounceJob& job) {
  if (!job.encoder) return std::unexpected(target_failure(job.target, "the bounce is already finished"));
  audio::AudioStreamWriter encoder = std::move(*job.encoder);
  job.encoder.reset();
  auto sink = audio::finish_stream_writer(std::move(encoder));
  if (!sink) return std::unexpected(target_failure(job.target, audio::fmt_audio_error(sink.error())));

  BounceSummary summary;
  if (!sink->is_file()) {
    const auto bytes = sink->take_bytes();
    if (auto written = write_export_file(job.target.native(), {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        !written)
      return std::unexpected(written.error());
    summary.bytes = bytes.size();
  } else {
    std::expected<void, host::IoError> written;
    {
      auto file = sink->take_file();
      if (!file) {
        written = std::unexpected(file.error());
      } else {
        written = host::SystemFileOps{}.sync_file(*file);
        struct stat info {};
        if (written && ::fstat(file->fd(), &info) != 0) written = std::unexpected(host::io_error_from_os(errno));
        summary.bytes = static_cast<std::uint64_t>(info.st_size);
      }
    }  // the file is closed before it is moved over the target
    auto committed = commit_temp_file(job.temporary, job.target, std::move(written));
    job.temporary.clear();  // renamed, or removed by the commit's failure
    if (!committed) return std::unexpected(committed.error());
  }
  summary.peak_db = level_db(job.peak);
  summary.lufs = dsp::integrated_loudness(job.meter);
  summary.true_peak_db = level_db(job.meter.true_peak);
  return summary;
}

std::expected<BounceSummary, CommandError> run_bounce_to_end(BounceJob job) {
  for (;;) {
    auto done = advance_bounce(job);
    if (!done) return std::unexpected(done.error());
    if (*done) return finish_bounce(job);
  }
}

double bounce_progress(const BounceJob& job) {
  const double span = static_cast<double>(std::max<std::int64_t>(base::saturating_sub(job.end, job.start), 1));
  const double fraction = std::min(static_cast<double>(job.position) / span, 1.0);
  if (!job.normalize) return fraction;
  return job.analysis_pending ? 0.5 * fraction : 0.5 + 0.5 * fraction;
}

}  // namespace tessaphon::engine
