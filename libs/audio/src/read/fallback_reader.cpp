// Files the own readers decline are decoded by libavformat and libavcodec, over the bytes already
// in memory. The library never opens a file or a URL itself: it reads through our I/O callbacks,
// only the containers and codecs of this list are allowed, and its log goes into ours.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <array>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <fmt/core.h>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/container_checks.hpp"
#include "tessaphon/audio/container_locator.hpp"
#include "tessaphon/audio/fallback_library.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::audio {

namespace {

constexpr std::string_view kLogTarget = "vantor_audio::read::symph";
constexpr std::uint64_t kWindow = 1 << 20;
constexpr int kIoBuffer = 64 * 1024;
constexpr std::uint64_t kMaxFramesPerPacket = 1 << 20;
constexpr std::uint64_t kMaxSamplesPerPacket = 1 << 24;
constexpr std::uint64_t kMaxFailuresBeforeAudio = 1000;
constexpr std::string_view kOggMagic = "OggS";
constexpr std::uint64_t kMaxGapFrames = 1 << 20;
constexpr std::uint64_t kSilencePiece = 65536;

constexpr const char* kFormats = "flac,caf,mov,wav,aiff,ogg,matroska,mp3,aac,ac3,eac3";
constexpr std::array<std::string_view, 29> kDecoders{
    "flac",      "alac",      "aac",       "aac_fixed", "mp3float", "mp3",       "mp2float", "mp2",
    "mp1float",  "mp1",       "ac3",       "ac3_fixed", "eac3",     "vorbis",    "opus",     "pcm_s16le",
    "pcm_s16be", "pcm_s24le", "pcm_s24be", "pcm_s32le", "pcm_s32be", "pcm_f32le", "pcm_f32be", "pcm_f64le",
    "pcm_f64be", "pcm_u8",    "pcm_alaw",  "pcm_mulaw", "pcm_s8"};

void log_callback(void*, int level, const char* format, va_list args) {
  if (level > AV_LOG_WARNING) return;
  char line[512];
  std::vsnprintf(line, sizeof line, format, args);
  std::string_view text(line);
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (level <= AV_LOG_ERROR) log::warn(kLogTarget, "{}", text);
  else log::debug(kLogTarget, "{}", text);
}

void route_library_log() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_WARNING);
    av_log_set_callback(log_callback);
  });
}

// The library reads the file through these callbacks and nothing else.
struct MemoryInput {
  std::vector<std::uint8_t> owned;  // empty when the caller's bytes are read in place
  std::span<const std::uint8_t> bytes;
  std::uint64_t start = 0;  // where the library's view of the file begins
  std::uint64_t position = 0;
};

int read_memory(void* opaque, std::uint8_t* buffer, int size) {
  auto* input = static_cast<MemoryInput*>(opaque);
  const std::uint64_t available = input->bytes.size() - std::min<std::uint64_t>(input->bytes.size(), input->position);
  const auto count = static_cast<int>(std::min<std::uint64_t>(available, static_cast<std::uint64_t>(size)));
  if (count == 0) return AVERROR_EOF;
  std::memcpy(buffer, input->bytes.data() + input->position, static_cast<std::size_t>(count));
  input->position += static_cast<std::uint64_t>(count);
  return count;
}

std::int64_t seek_memory(void* opaque, std::int64_t offset, int whence) {
  auto* input = static_cast<MemoryInput*>(opaque);
  const auto size = static_cast<std::int64_t>(input->bytes.size() - input->start);
  if ((whence & AVSEEK_SIZE) != 0) return size;
  std::int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<std::int64_t>(input->position - input->start); break;
    case SEEK_END: base = size; break;
    default: return AVERROR(EINVAL);
  }
  if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset)) return AVERROR(EINVAL);
  const std::int64_t target = base + offset;
  if (target < 0 || target > size) return AVERROR(EINVAL);
  input->position = input->start + static_cast<std::uint64_t>(target);
  return target;
}

// Opening further files (playlists, references to other media) is never allowed.
int refuse_io_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

struct FormatDeleter {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecDeleter {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct IoDeleter {
  void operator()(AVIOContext* io) const {
    if (io == nullptr) return;
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

bool allowed_decoder(const char* name) {
  return std::find(kDecoders.begin(), kDecoders.end(), std::string_view(name)) != kDecoders.end();
}

std::uint8_t codec_code(const AVCodecParameters& parameters) {
  const auto id = parameters.codec_id;
  if (id == AV_CODEC_ID_PCM_ALAW) return codec::kALaw;
  if (id == AV_CODEC_ID_PCM_MULAW) return codec::kMuLaw;
  if (id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT) return codec::kPcm;
  if (id >= AV_CODEC_ID_ADPCM_IMA_QT && id < AV_CODEC_ID_AMR_NB) return codec::kAdpcm;
  switch (id) {
    case AV_CODEC_ID_FLAC: return codec::kFlac;
    case AV_CODEC_ID_ALAC: return codec::kAlac;
    case AV_CODEC_ID_AAC: return parameters.profile == FF_PROFILE_AAC_HE || parameters.profile == FF_PROFILE_AAC_HE_V2 ? codec::kAacSbr : codec::kAac;
    case AV_CODEC_ID_MP1: return codec::kMpegLayer1;
    case AV_CODEC_ID_MP2: return codec::kMpegLayer2;
    case AV_CODEC_ID_MP3: return codec::kMpegLayer3;
    case AV_CODEC_ID_AC3: return codec::kAc3;
    case AV_CODEC_ID_EAC3: return codec::kEac3;
    case AV_CODEC_ID_OPUS: return codec::kOpus;
    case AV_CODEC_ID_VORBIS: return codec::kVorbis;
    case AV_CODEC_ID_SPEEX: return codec::kSpeex;
    default: return codec::kUnknown;
  }
}

SampleFormat sample_format_of(const AVCodecParameters& parameters) {
  if (parameters.codec_id < AV_CODEC_ID_PCM_S16LE || parameters.codec_id >= AV_CODEC_ID_ADPCM_IMA_QT) {
    if (parameters.codec_id != AV_CODEC_ID_FLAC && parameters.codec_id != AV_CODEC_ID_ALAC) return SampleFormat::Coded;
  }
  const int bits = parameters.bits_per_raw_sample != 0 ? parameters.bits_per_raw_sample : parameters.bits_per_coded_sample;
  switch (parameters.format) {
    case AV_SAMPLE_FMT_FLT: case AV_SAMPLE_FMT_FLTP: return SampleFormat::F32;
    case AV_SAMPLE_FMT_DBL: case AV_SAMPLE_FMT_DBLP: return SampleFormat::F64;
    default: break;
  }
  if (bits <= 0) return SampleFormat::Coded;
  return bits <= 8 ? SampleFormat::U8 : bits <= 16 ? SampleFormat::I16 : bits <= 24 ? SampleFormat::I24 : SampleFormat::I32;
}

FileKind kind_of(std::string_view name, FileKind hint) {
  const auto container = fallback_container_name(name);
  if (container == "flac") return FileKind::Flac;
  if (container == "caf") return FileKind::Caf;
  if (container == "wave") return FileKind::Wav;
  if (container == "ogg") return FileKind::Ogg;
  if (container == "isomp4") return hint == FileKind::QuickTime ? FileKind::QuickTime : FileKind::Mp4;
  if (name.starts_with("matroska")) return hint == FileKind::WebM ? FileKind::WebM : FileKind::Matroska;
  if (name == "aiff") return FileKind::Aiff;
  if (name == "mp3") return FileKind::MpegAudio;
  if (name == "aac") return FileKind::Adts;
  if (name == "ac3" || name == "eac3") return FileKind::Ac3;
  return FileKind::Unknown;
}

float sample_at(const AVFrame& frame, int channel, int index, int channels) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  const std::uint8_t* base = planar ? frame.extended_data[channel] : frame.extended_data[0];
  const int at = planar ? index : index * channels + channel;
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8: return static_cast<float>((static_cast<int>(base[at]) - 128) * (1.0 / 128.0));
    case AV_SAMPLE_FMT_S16: return static_cast<float>(reinterpret_cast<const std::int16_t*>(base)[at] * 0x1p-15);
    case AV_SAMPLE_FMT_S32: return static_cast<float>(reinterpret_cast<const std::int32_t*>(base)[at] * 0x1p-31);
    case AV_SAMPLE_FMT_S64: return static_cast<float>(static_cast<double>(reinterpret_cast<const std::int64_t*>(base)[at]) * 0x1p-63);
    case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(base)[at];
    case AV_SAMPLE_FMT_DBL: return static_cast<float>(reinterpret_cast<const double*>(base)[at]);
    default: return 0.0f;
  }
}

class LibraryStream final : public IntoBufferStream {
 public:
  std::unique_ptr<MemoryInput> input;
  std::unique_ptr<AVIOContext, IoDeleter> io;
  std::unique_ptr<AVFormatContext, FormatDeleter> format;
  std::unique_ptr<AVCodecContext, CodecDeleter> decoder;
  std::unique_ptr<AVPacket, PacketDeleter> packet{av_packet_alloc()};
  std::unique_ptr<AVFrame, FrameDeleter> frame{av_frame_alloc()};
  int stream_index = 0;
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint64_t failures = 0;
  std::uint64_t last_frames = 0;
  // When the container gives the exact length, frames past it are encoder padding.
  std::optional<std::uint64_t> end_limit;
  std::uint64_t delivered = 0;
  bool got_audio = false;
  bool draining = false;
  bool finished = false;
  // FLAC frames carry their sample position: where the next one should start, so that a missing
  // stretch becomes silence of its length. Other containers' timestamps are not trusted for it.
  std::optional<std::uint64_t> expected_position;
  std::uint64_t pending_silence = 0;
  std::optional<AudioBuffer> pending_block;
  std::uint64_t gap_events = 0;
  std::uint64_t declared_frames = 0;  // 0 when the file does not declare its length
  std::optional<AudioError> first_error;

  std::expected<bool, AudioError> next_into(AudioInfo& info, AudioBuffer& out) override {
    try {
      return next_block(info, out);
    } catch (const std::exception&) {
      return std::unexpected(AudioError::malformed("decoder failed on malformed input"));
    }
  }

 private:
  // The decoded frame into `out`'s planes, which keep their room between calls.
  void convert_frame(AudioBuffer& out) {
    out.sample_rate = sample_rate;
    const int frame_channels = frame->ch_layout.nb_channels;
    const auto frames = static_cast<std::size_t>(frame->nb_samples);
    out.planes.resize(static_cast<std::size_t>(frame_channels));
    for (auto& plane : out.planes) plane.resize(frames);
    const auto format = static_cast<AVSampleFormat>(frame->format);
    for (int c = 0; c < frame_channels; ++c) {
      float* dest = out.planes[static_cast<std::size_t>(c)].data();
      // Planar formats, the decoders' usual output, are converted a whole plane at a time.
      if (format == AV_SAMPLE_FMT_FLTP) {
        const auto* in = reinterpret_cast<const float*>(frame->extended_data[c]);
        for (std::size_t i = 0; i < frames; ++i) dest[i] = std::isfinite(in[i]) ? in[i] : 0.0f;
      } else if (format == AV_SAMPLE_FMT_S16P) {
        const auto* in = reinterpret_cast<const std::int16_t*>(frame->extended_data[c]);
        for (std::size_t i = 0; i < frames; ++i) dest[i] = static_cast<float>(in[i]) * 0x1p-15f;
      } else if (format == AV_SAMPLE_FMT_S32P) {
        // One rounding to float, then an exact scaling by a power of two.
        const auto* in = reinterpret_cast<const std::int32_t*>(frame->extended_data[c]);
        for (std::size_t i = 0; i < frames; ++i) dest[i] = static_cast<float>(in[i]) * 0x1p-31f;
      } else {
        for (std::size_t i = 0; i < frames; ++i) {
          const float value = sample_at(*frame, c, static_cast<int>(i), frame_channels);
          dest[i] = std::isfinite(value) ? value : 0.0f;
        }
      }
    }
  }

  // A packet the decoder rejected: silence of the last block's length (true), nothing to give
  // yet (false), or the end of decoding when nothing has decoded for too long.
  std::expected<bool, AudioError> conceal(AudioInfo& info, int code, AudioBuffer& out) {
    ++failures;
    ++info.concealed_packets;
    const auto error = audio_error_from_library(code);
    log::debug(kLogTarget, "concealing a packet that failed: {}", fmt_audio_error(error));
    if (error.kind == AudioErrorKind::Unsupported && !first_error) first_error = error;
    if (!got_audio && failures > kMaxFailuresBeforeAudio) {
      finished = true;
      return std::unexpected(first_error.value_or(
          AudioError::malformed(fmt::format("no decodable packets: {}", error.text))));
    }
    if (last_frames == 0) return false;
    out.sample_rate = sample_rate;
    out.planes.resize(channels);
    for (auto& plane : out.planes) plane.assign(last_frames, 0.0f);
    return true;
  }

  // A gap before the packet at `position`: silence to give first, when the gap is no longer than
  // what the declared length leaves (or a mebibyte of frames without one).
  void note_packet_position(std::int64_t timestamp, std::int64_t duration) {
    const auto position = static_cast<std::uint64_t>(std::max<std::int64_t>(timestamp, 0));
    const std::uint64_t expected = *expected_position;
    const std::uint64_t gap = position > expected ? position - expected : 0;
    const std::uint64_t limit = declared_frames != 0 ? declared_frames - std::min(declared_frames, expected) : kMaxGapFrames;
    if (gap != 0 && gap <= limit && channels != 0) {
      pending_silence = gap;
      ++gap_events;
    }
    const auto length = static_cast<std::uint64_t>(std::max<std::int64_t>(duration, 0));
    expected_position = position > UINT64_MAX - length ? UINT64_MAX : position + length;
  }

  void silence_into(AudioBuffer& out, std::uint64_t frames) const {
    out.sample_rate = sample_rate;
    out.planes.resize(channels);
    for (auto& plane : out.planes) plane.assign(frames, 0.0f);
  }

  std::expected<bool, AudioError> next_block(AudioInfo& info, AudioBuffer& out) {
    for (;;) {
      if (pending_silence != 0) {
        const auto frames = std::min(pending_silence, kSilencePiece);
        pending_silence -= frames;
        silence_into(out, frames);
        return true;
      }
      if (pending_block) {
        std::swap(out, *pending_block);
        pending_block.reset();
        return true;
      }
      if (finished) return false;
      const int received = avcodec_receive_frame(decoder.get(), frame.get());
      if (received == 0) {
        convert_frame(out);
        av_frame_unref(frame.get());
        last_frames = frame_count(out);
        got_audio = true;
        if (pending_silence != 0) {
          // The block waits while the gap before it is filled.
          pending_block = std::move(out);
          out = AudioBuffer{};
          continue;
        }
        if (end_limit) {
          const std::uint64_t room = *end_limit - std::min(*end_limit, delivered);
          if (last_frames > room)
            for (auto& plane : out.planes) plane.resize(room);
        }
        const auto kept = frame_count(out);
        delivered += kept;
        if (kept == 0) continue;
        return true;
      }
      if (received == AVERROR_EOF) {
        finished = true;
        if (got_audio || info.frames == 0) return false;
        if (first_error) return std::unexpected(*std::exchange(first_error, std::nullopt));
        return std::unexpected(AudioError::malformed("no decodable packets: stream contains no audio"));
      }
      if (received != AVERROR(EAGAIN)) {
        auto concealed = conceal(info, received, out);
        if (!concealed || *concealed) return concealed;
        continue;
      }
      if (draining) {
        finished = true;
        return false;
      }
      const int read = av_read_frame(format.get(), packet.get());
      if (read == AVERROR_EOF) {
        draining = true;
        avcodec_send_packet(decoder.get(), nullptr);
        continue;
      }
      if (read < 0) return std::unexpected(audio_error_from_library(read));
      if (packet->stream_index != stream_index) {
        av_packet_unref(packet.get());
        continue;
      }
      if (expected_position && packet->pts != AV_NOPTS_VALUE) note_packet_position(packet->pts, packet->duration);
      const int sent = avcodec_send_packet(decoder.get(), packet.get());
      av_packet_unref(packet.get());
      if (sent < 0 && sent != AVERROR(EAGAIN)) {
        auto concealed = conceal(info, sent, out);
        if (!concealed || *concealed) return concealed;
      }
    }
  }
};

// An empty FLAC stream: its description and no buffers.
class EmptyStream final : public BufferStream {
 public:
  std::expected<std::optional<AudioBuffer>, AudioError> next(AudioInfo&) override { return std::nullopt; }
};

AudioError checks_ran_for_other(std::string_view probed) {
  return AudioError::malformed(fmt::format("the probed container ({}) is not the one whose size checks ran", probed));
}

std::expected<AudioReader, AudioError> open_with_library(SourceBytes whole, FileKind kind,
                                                         std::optional<std::uint32_t> track) {
  route_library_log();
  const std::span<const std::uint8_t> bytes = whole.view;
  auto start = skip_id3v2_tags(bytes);
  if (!start) return std::unexpected(start.error());
  const auto data = bytes.subspan(*start);

  // The own size checks, on the container found in the first mebibyte.
  auto checks = check_container_sizes(bytes, *start, kind);
  if (!checks) return std::unexpected(checks.error());
  const std::optional<std::string_view> checked = checks->checked;
  const std::optional<FlacHeaderFacts> flac = checks->flac;

  // The speaker masks the FLAC streams of an Ogg file name in their comment headers; a file whose
  // pages do not parse simply has none.
  std::optional<std::vector<OggChannelMask>> ogg_masks;
  std::vector<std::uint32_t> ogg_serials;  // in the order of their first pages, as the library lists them
  const auto ogg_window = data.first(std::min<std::size_t>(data.size(), kWindow + 3));
  if (const auto found = std::search(ogg_window.begin(), ogg_window.end(), kOggMagic.begin(), kOggMagic.end());
      found != ogg_window.end()) {
    if (auto streams = media::parse_ogg_pages(data.subspan(static_cast<std::size_t>(found - ogg_window.begin())))) {
      ogg_masks = ogg_flac_channel_masks(*streams);
      for (const auto& stream : *streams) ogg_serials.push_back(stream.serial);
    }
  }

  if (flac && flac->empty_stream) {
    if (track.value_or(0) != 0)
      return std::unexpected(AudioError::unsupported(fmt::format("no audio track {}: the file has one", *track)));
    AudioInfo info;
    info.channel_mask = flac->channel_mask;
    info.mask_channels = flac->channel_mask != 0 ? static_cast<std::uint16_t>(*flac->channels) : 0;
    info.sample_rate = flac->sample_rate;
    info.channels = static_cast<std::uint16_t>(flac->channels.value_or(0));
    info.sample_format = flac->bits_per_sample <= 8 ? SampleFormat::U8 : flac->bits_per_sample <= 16 ? SampleFormat::I16
                         : flac->bits_per_sample <= 24 ? SampleFormat::I24 : SampleFormat::I32;
    info.container = FileKind::Flac;
    info.codec = codec::kFlac;
    return AudioReader(info, false, false, std::make_unique<EmptyStream>());
  }

  auto stream = std::make_unique<LibraryStream>();
  // The library reads the bytes in place: the caller's borrowed bytes outlive the reader, and
  // bytes read from a shared input move in with it.
  stream->input = std::make_unique<MemoryInput>(MemoryInput{std::move(whole.owned), bytes, *start, *start});
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
  if (buffer == nullptr) return std::unexpected(decoded_alloc_error());
  stream->io.reset(avio_alloc_context(buffer, kIoBuffer, 0, stream->input.get(), read_memory, nullptr, seek_memory));
  if (!stream->io) {
    av_free(buffer);
    return std::unexpected(decoded_alloc_error());
  }

  const AVInputFormat* probed = nullptr;
  // Nothing the library knows: the file is of no kind that can be read.
  if (const int code = av_probe_input_buffer2(stream->io.get(), &probed, "", nullptr, 0, 0); code < 0)
    return std::unexpected(code == AVERROR_INVALIDDATA ? AudioError::unsupported("no supported container found")
                                                       : audio_error_from_library(code));
  if (probed == nullptr || av_match_list(probed->name, kFormats, ',') <= 0)
    return std::unexpected(AudioError::unsupported("no supported container found"));
  const auto name = fallback_container_name(probed->name);
  const bool size_checked_name = name == "caf" || name == "isomp4" || name == "flac" || name == "wave";
  if (checked && size_checked_name && name != *checked) return std::unexpected(checks_ran_for_other(name));
  if (!checked && size_checked_name)
    return std::unexpected(AudioError::malformed(fmt::format("the probed container ({}) was not size-checked", name)));

  AVFormatContext* context = avformat_alloc_context();
  if (context == nullptr) return std::unexpected(decoded_alloc_error());
  context->pb = stream->io.get();
  context->flags |= AVFMT_FLAG_CUSTOM_IO;
  context->io_open = refuse_io_open;
  context->format_whitelist = av_strdup(kFormats);
  context->protocol_whitelist = av_strdup("");
  std::string decoders;
  for (const auto decoder : kDecoders) decoders.append(decoders.empty() ? "" : ",").append(decoder);
  context->codec_whitelist = av_strdup(decoders.c_str());
  if (const int code = avformat_open_input(&context, nullptr, probed, nullptr); code < 0)
    return std::unexpected(audio_error_from_library(code));  // the library frees the context
  stream->format.reset(context);
  if (const int code = avformat_find_stream_info(context, nullptr); code < 0)
    return std::unexpected(audio_error_from_library(code));

  // The track: the requested one among the decodable audio tracks, or the first of them.
  int chosen = -1;
  std::uint32_t seen = 0;
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    const auto* parameters = context->streams[i]->codecpar;
    if (parameters->codec_type != AVMEDIA_TYPE_AUDIO || parameters->sample_rate <= 0) continue;
    if (seen++ == track.value_or(0)) {
      chosen = static_cast<int>(i);
      break;
    }
  }
  if (chosen < 0) return std::unexpected(AudioError::unsupported("no decodable audio track"));
  const AVStream& chosen_stream = *context->streams[chosen];
  const AVCodecParameters& parameters = *chosen_stream.codecpar;
  const auto stream_channels = static_cast<std::uint64_t>(std::max(parameters.ch_layout.nb_channels, 0));
  if (stream_channels > 65535) return std::unexpected(too_many_channels_error());

  // Packet lengths no codec uses would make the decoder allocate without bound.
  const auto too_long = [&](std::uint64_t frames) {
    return frames > kMaxFramesPerPacket || frames * std::max<std::uint64_t>(stream_channels, 1) > kMaxSamplesPerPacket;
  };
  if (parameters.frame_size > 0 && too_long(static_cast<std::uint64_t>(parameters.frame_size)))
    return std::unexpected(AudioError::malformed("the file declares packets far longer than any codec uses"));
  if (parameters.codec_id == AV_CODEC_ID_ALAC && parameters.extradata_size >= 4) {
    const auto frames = alac_cookie_frame_length({parameters.extradata, static_cast<std::size_t>(parameters.extradata_size)});
    if (frames && too_long(*frames))
      return std::unexpected(AudioError::malformed("the file declares packets far longer than any codec uses"));
  }

  const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
  if (codec == nullptr || !allowed_decoder(codec->name))
    return std::unexpected(AudioError::unsupported(
        fmt::format("no decoder for {}", avcodec_get_name(parameters.codec_id))));
  stream->decoder.reset(avcodec_alloc_context3(codec));
  if (!stream->decoder) return std::unexpected(decoded_alloc_error());
  if (const int code = avcodec_parameters_to_context(stream->decoder.get(), &parameters); code < 0)
    return std::unexpected(audio_error_from_library(code));
  stream->decoder->pkt_timebase = chosen_stream.time_base;
  if (const int code = avcodec_open2(stream->decoder.get(), codec, nullptr); code < 0)
    return std::unexpected(audio_error_from_library(code));

  AudioInfo info;
  info.sample_rate = static_cast<std::uint32_t>(parameters.sample_rate);
  info.channels = static_cast<std::uint16_t>(stream_channels);
  if (parameters.ch_layout.order == AV_CHANNEL_ORDER_NATIVE && parameters.ch_layout.u.mask < 0x40000 &&
      parameters.ch_layout.u.mask != 0) {
    info.channel_mask = static_cast<std::uint32_t>(parameters.ch_layout.u.mask);
    info.mask_channels = static_cast<std::uint16_t>(__builtin_popcount(info.channel_mask));
  }
  if (name == "flac" && flac && flac->channels == stream_channels) {
    info.channel_mask = flac->channel_mask;
    info.mask_channels = flac->channel_mask != 0 ? info.channels : 0;
  } else if (name == "ogg" && ogg_masks && parameters.codec_id == AV_CODEC_ID_FLAC &&
             static_cast<std::size_t>(chosen) < ogg_serials.size()) {
    // The library makes one track of every stream's first page, in file order.
    info.channel_mask = ogg_flac_track_mask(*ogg_masks, ogg_serials[static_cast<std::size_t>(chosen)], info.channels);
    info.mask_channels = info.channel_mask != 0 ? info.channels : 0;
  }
  info.sample_format = sample_format_of(parameters);
  info.container = kind_of(probed->name, kind);
  info.codec = codec_code(parameters);
  bool known = false;
  if (name == "flac" && flac && flac->total_frames != 0 && info.channels != 0) {
    info.frames = flac->total_frames;
    known = true;
  }
  // ISO base media tracks carry their exact length in the edit list; the decoder's last packet
  // runs past it.
  if (name == "isomp4" && chosen_stream.duration > 0 && chosen_stream.time_base.num > 0 && info.sample_rate != 0) {
    const auto length = av_rescale_q(chosen_stream.duration, chosen_stream.time_base, AVRational{1, parameters.sample_rate});
    if (length > 0) {
      stream->end_limit = static_cast<std::uint64_t>(length);
      info.frames = *stream->end_limit;
      known = info.channels != 0;
    }
  }
  // FLAC timestamps count sample frames when the track's time base is one frame.
  if (name == "flac" && info.codec == codec::kFlac && chosen_stream.time_base.num == 1 &&
      chosen_stream.time_base.den == parameters.sample_rate) {
    stream->expected_position = 0;
    stream->declared_frames = known ? info.frames : 0;
  }
  stream->stream_index = chosen;
  stream->channels = info.channels;
  stream->sample_rate = info.sample_rate;
  return AudioReader(info, known, false, std::move(stream));
}

}  // namespace

std::expected<AudioReader, AudioError> open_fallback_reader(SourceBytes whole, FileKind kind,
                                                            std::optional<std::uint32_t> track) {
  try {
    return open_with_library(std::move(whole), kind, track);
  } catch (const std::exception&) {
    return std::unexpected(AudioError::malformed("decoder failed on malformed input"));
  }
}

}  // namespace tessaphon::audio
