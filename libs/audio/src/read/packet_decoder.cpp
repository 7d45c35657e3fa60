// The own decoders' choice and description of a track; the packets themselves are decoded by
// libavcodec, one context per track, fed through the packets the own demuxers cut.
#include "tessaphon/audio/packet_decoder.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <fmt/core.h>

#include "tessaphon/audio/aac_config.hpp"
#include "tessaphon/audio/ac3_syncframe.hpp"
#include "tessaphon/audio/alac_cookie.hpp"
#include "tessaphon/audio/opus_head.hpp"
#include "tessaphon/audio/pcm_file_layout.hpp"
#include "tessaphon/audio/stream_frames.hpp"

namespace tessaphon::audio {

struct PacketDecoder::State {
  std::optional<PcmSampleLayout> pcm;  // set for PCM tracks, which need no codec
  std::uint16_t pcm_channels = 0;
  AVCodecContext* context = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  std::vector<std::vector<float>> frame_planes;  // one decoded frame, before it joins the packet's
  ~State() {
    avcodec_free_context(&context);
    av_packet_free(&packet);
    av_frame_free(&frame);
  }
};

PacketDecoder::PacketDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
PacketDecoder::PacketDecoder(PacketDecoder&&) noexcept = default;
PacketDecoder& PacketDecoder::operator=(PacketDecoder&&) noexcept = default;
PacketDecoder::~PacketDecoder() = default;

namespace {

constexpr std::array<std::uint32_t, 13> kAdtsRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                       22050, 16000, 12000, 11025, 8000,  7350};

std::uint32_t aac_channel_mask(std::uint8_t config) {
  switch (config) {
    case 1: return 0x4;
    case 2: return 0x3;
    case 3: return 0x7;
    case 4: return 0x107;
    case 5: return 0x607;
    case 6: return 0x60F;
    case 11: return 0x70F;
    case 12: return 0x63F;
    default: return 0;
  }
}

std::uint32_t alac_channel_mask(std::uint32_t channels) {
  constexpr std::uint32_t kMasks[] = {0, 0x4, 0x3, 0x7, 0x107, 0x37, 0x3F, 0x13F, 0xFF};
  return channels < 9 ? kMasks[channels] : 0;
}

std::uint32_t opus_channel_mask(std::uint8_t family, std::uint32_t channels) {
  if (channels == 1) return 0x4;
  if (channels == 2) return 0x3;
  constexpr std::uint32_t kFamilyOne[] = {0, 0, 0, 0x7, 0x33, 0x37, 0x3F, 0x70F, 0x63F};
  return family == 1 && channels < 9 ? kFamilyOne[channels] : 0;
}

std::uint16_t channels_of(std::uint32_t mask, std::uint32_t count) {
  return static_cast<std::uint16_t>(mask != 0 ? std::popcount(mask) : std::min<std::uint32_t>(count, 65535));
}

const char* codec_name(std::uint8_t code) {
  constexpr const char* kNames[] = {
      "PCM",    "ADPCM", "A-law",  "µ-law",       "FLAC",  "ALAC",   "AAC",      "AAC",
      "MPEG audio", "MPEG audio", "MPEG audio", "AC-3", "E-AC-3", "Opus", "Vorbis", "Speex",
      "H.264",  "HEVC",  "AV1",    "VP8",         "VP9",   "FFV1",   "ProRes",   "Motion JPEG",
      "MPEG-2", "MPEG-4", "Theora", "DNxHD",      "APV",   "VMD video", "VMD audio", "unknown"};
  return code < std::size(kNames) ? kNames[code] : "unknown";
}

AudioError library_failure(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return AudioError::malformed(fmt::format("invalid bitstream: {}", text));
}

std::expected<PacketDecoder, AudioError> open_context(AVCodecID id, std::span<const std::uint8_t> extradata,
                                                      std::uint32_t rate, std::uint16_t channels) {
  const AVCodec* codec = avcodec_find_decoder(id);
  if (codec == nullptr) return std::unexpected(AudioError::unsupported(fmt::format("no decoder for {}", avcodec_get_name(id))));
  auto state = std::make_unique<PacketDecoder::State>();
  state->context = avcodec_alloc_context3(codec);
  state->packet = av_packet_alloc();
  state->frame = av_frame_alloc();
  if (state->context == nullptr || state->packet == nullptr || state->frame == nullptr)
    return std::unexpected(decoded_alloc_error());
  if (!extradata.empty()) {
    state->context->extradata =
        static_cast<std::uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (state->context->extradata == nullptr) return std::unexpected(decoded_alloc_error());
    std::copy(extradata.begin(), extradata.end(), state->context->extradata);
    state->context->extradata_size = static_cast<int>(extradata.size());
  }
  if (rate != 0) state->context->sample_rate = static_cast<int>(rate);
  if (channels != 0) av_channel_layout_default(&state->context->ch_layout, channels);
  if (const int code = avcodec_open2(state->context, codec, nullptr); code < 0)
    return std::unexpected(AudioError::malformed(fmt::format("invalid configuration: {}", [&] {
      char text[AV_ERROR_MAX_STRING_SIZE] = {};
      av_strerror(code, text, sizeof text);
      return std::string(text);
    }())));
  return PacketDecoder(std::move(state));
}

// The rate and channel count the decoder really gives for the first packets it can decode.
std::optional<std::pair<std::uint32_t, std::uint16_t>> probe_output(PacketDecoder& decoder,
                                                                    const TrackDescription& track) {
  std::vector<std::vector<float>> planes;
  std::optional<std::pair<std::uint32_t, std::uint16_t>> found;
  for (const auto& packet : track.first_packets) {
    if (!decode_packet(decoder, packet, planes) || planes.empty() || planes.front().empty()) continue;
    const auto* context = decoder.state().context;
    found = std::pair{static_cast<std::uint32_t>(context->sample_rate),
                      static_cast<std::uint16_t>(context->ch_layout.nb_channels)};
    break;
  }
  return found;
}

std::expected<DecoderSetup, AudioError> make_aac(const TrackDescription& track) {
  std::vector<std::uint8_t> config = track.extradata;
  std::optional<AdtsHeader> adts;
  if (config.empty()) {
    // The most frequent configuration among the first packets' ADTS headers; the first of equals.
    std::vector<AdtsHeader> headers;
    for (const auto& packet : track.first_packets)
      if (auto header = parse_adts_header(packet)) headers.push_back(*header);
    if (headers.empty())
      return std::unexpected(AudioError::malformed(
          "AAC track without an AudioSpecificConfig (extradata), and its packets are not ADTS"));
    const auto same = [](const AdtsHeader& a, const AdtsHeader& b) {
      return a.object_type == b.object_type && a.frequency_index == b.frequency_index &&
             a.channel_config == b.channel_config;
    };
    std::size_t best = 0;
    std::ptrdiff_t best_count = 0;
    for (std::size_t i = 0; i < headers.size(); ++i) {
      const auto count = std::count_if(headers.begin(), headers.end(), [&](const AdtsHeader& h) { return same(h, headers[i]); });
      if (count > best_count) best = i, best_count = count;
    }
    adts = headers[best];
    config = adts_audio_specific_config(adts->object_type, adts->frequency_index, adts->channel_config);
  }
  const auto parsed = parse_audio_specific_config(config);
  if (!parsed) {
    if (adts && adts->channel_config == 0 && adts->object_type == 2)
      return std::unexpected(AudioError::malformed(
          "ADTS stream with channel configuration 0, and no program config element in its first packets"));
    return std::unexpected(AudioError::unsupported(parsed.error()));
  }
  // ADTS packets carry their own headers, which the decoder reads; a configuration goes with raw
  // blocks only.
  const auto given = adts ? std::span<const std::uint8_t>{} : std::span<const std::uint8_t>(config);
  // The first packets are decoded by a context of their own, so the track's starts from nothing.
  auto probe = open_context(AV_CODEC_ID_AAC, given, parsed->sample_rate, 0);
  if (!probe) return std::unexpected(probe.error());
  const auto output = probe_output(*probe, track);
  auto decoder = open_context(AV_CODEC_ID_AAC, given, parsed->sample_rate, 0);
  if (!decoder) return std::unexpected(decoder.error());
  std::uint32_t rate = parsed->sbr ? parsed->output_rate : parsed->sample_rate;
  bool sbr = parsed->sbr;
  // SBR that only the stream itself signals shows in the decoded rate.
  if (output && output->first == 2 * parsed->sample_rate) {
    rate = output->first;
    sbr = true;
  }
  std::uint32_t mask = aac_channel_mask(parsed->channel_config);
  std::uint16_t channels = channels_of(mask, parsed->channel_config);
  if (parsed->channel_config == 0) {
    if (!output || output->second == 0)
      return std::unexpected(AudioError::malformed(
          "ADTS stream with channel configuration 0, and no program config element in its first packets"));
    channels = output->second;
  }
  return DecoderSetup{std::move(*decoder), rate, channels, mask, SampleFormat::Coded,
                      sbr ? codec::kAacSbr : codec::kAac, sbr ? 2048u : 1024u};
}

std::expected<DecoderSetup, AudioError> make_mpeg(const TrackDescription& track) {
  std::optional<MpegAudioHeader> header;
  if (!track.first_packets.empty())
    if (auto parsed = parse_mpeg_audio_header(track.first_packets.front())) header = *parsed;
  std::uint8_t layer = track.codec == codec::kMpegLayer1 ? 1 : track.codec == codec::kMpegLayer2 ? 2 : 3;
  std::uint32_t rate = track.sample_rate.value_or(0);
  std::uint16_t channels = track.channels.value_or(0);
  std::uint32_t samples = layer == 1 ? 384 : layer == 2 ? 1152 : rate < 32000 ? 576 : 1152;
  std::uint32_t mask = default_channel_mask(channels);
  if (header) {
    layer = header->layer;
    rate = header->sample_rate;
    channels = header->channel_mode == 3 ? 1 : 2;
    mask = channels == 1 ? 0x4 : 0x3;
    samples = header->samples;
  }
  const auto id = layer == 1 ? AV_CODEC_ID_MP1 : layer == 2 ? AV_CODEC_ID_MP2 : AV_CODEC_ID_MP3;
  auto decoder = open_context(id, {}, rate, channels);
  if (!decoder) return std::unexpected(decoder.error());
  const std::uint8_t code = layer == 1 ? codec::kMpegLayer1 : layer == 2 ? codec::kMpegLayer2 : codec::kMpegLayer3;
  return DecoderSetup{std::move(*decoder), rate, channels, mask, SampleFormat::Coded, code, samples};
}

std::expected<DecoderSetup, AudioError> make_pcm(const TrackDescription& track) {
  if (!track.pcm) return std::unexpected(AudioError::malformed("PCM track without a sample format"));
  const auto& stored = *track.pcm;
  PcmSampleLayout layout;
  layout.big_endian = stored.big_endian;
  if (stored.is_float) {
    if (stored.bits != 32 && stored.bits != 64)
      return std::unexpected(AudioError::unsupported(fmt::format("{}-bit PCM", stored.bits)));
    layout.is_float = true;
    layout.format = stored.bits == 32 ? SampleFormat::F32 : SampleFormat::F64;
    layout.bytes_per_sample = stored.bits / 8;
  } else {
    if (stored.bits < 1 || stored.bits > 32)
      return std::unexpected(AudioError::unsupported(fmt::format("{}-bit PCM", stored.bits)));
    layout.format = stored.bits <= 8 ? SampleFormat::U8 : stored.bits <= 16 ? SampleFormat::I16
                    : stored.bits <= 24 ? SampleFormat::I24 : SampleFormat::I32;
    layout.bytes_per_sample = (stored.bits - 1u) / 8 + 1;
    layout.is_unsigned = stored.is_signed == false;
  }
  const auto channels = track.channels.value_or(0);
  const auto rate = track.sample_rate.value_or(0);
  if (channels == 0 || rate == 0)
    return std::unexpected(AudioError::malformed("PCM track without channels or a sample rate"));
  auto state = std::make_unique<PacketDecoder::State>();
  state->pcm = layout;
  state->pcm_channels = channels;
  const auto mask = default_channel_mask(channels);
  return DecoderSetup{PacketDecoder(std::move(state)), rate, channels_of(mask, channels), mask, layout.format,
                      codec::kPcm, std::nullopt};
}

std::expected<DecoderSetup, AudioError> make_ac3(const TrackDescription& track) {
  std::uint8_t code = track.codec;
  std::uint32_t rate = track.sample_rate.value_or(0);
  std::uint16_t channels = track.channels.value_or(0);
  std::uint32_t mask = 0;
  std::uint32_t samples = 1536;
  if (!track.first_packets.empty()) {
    if (const auto frame = parse_ac3_syncframe(track.first_packets.front())) {
      code = frame->eac3() ? codec::kEac3 : codec::kAc3;
      rate = frame->sample_rate;
      mask = ac3_channel_mask(frame->acmod, frame->lfe);
      channels = channels_of(mask, ac3_channels(frame->acmod, frame->lfe));
      if (const auto counts = ac3_packet_samples(std::span(track.first_packets).first(1)); !counts.empty())
        samples = counts.front();
    }
  }
  // The decoder takes the layout from the stream itself (and puts the channels in speaker order);
  // a layout given here would ask it for a downmix.
  auto decoder = open_context(code == codec::kEac3 ? AV_CODEC_ID_EAC3 : AV_CODEC_ID_AC3, {}, 0, 0);
  if (!decoder) return std::unexpected(decoder.error());
  return DecoderSetup{std::move(*decoder), rate, channels, mask, SampleFormat::Coded, code, samples};
}

std::expected<DecoderSetup, AudioError> make_alac(const TrackDescription& track) {
  if (track.extradata.empty())
    return std::unexpected(AudioError::malformed("ALAC track without a magic cookie (extradata)"));
  const auto cookie = parse_alac_cookie(track.extradata);
  if (!cookie) return std::unexpected(AudioError::malformed(cookie.error()));
  if (cookie->compatible_version > 0) return std::unexpected(AudioError::unsupported("a compatible version above 0"));
  if (cookie->channels < 1 || cookie->channels > 8) return std::unexpected(AudioError::malformed("channel count outside 1 to 8"));
  if (cookie->bit_depth < 1 || cookie->bit_depth > 32) return std::unexpected(AudioError::malformed("bit depth outside 1 to 32"));
  if (cookie->frame_length < 1 || cookie->frame_length > (1u << 20))
    return std::unexpected(AudioError::malformed("frame length outside 1 to 2^20"));
  const std::uint32_t rate = cookie->sample_rate != 0 ? cookie->sample_rate : track.sample_rate.value_or(0);
  if (rate == 0) return std::unexpected(AudioError::malformed("ALAC track without a sample rate in its cookie or container"));
  // The decoding library wants the cookie behind its atom header, as MP4 files store it.
  const auto body = track.extradata.size() >= 24 + 12 && std::equal(track.extradata.begin() + 4, track.extradata.begin() + 8, "alac")
                        ? std::span<const std::uint8_t>(track.extradata).subspan(12, 24)
                        : std::span<const std::uint8_t>(track.extradata).last(std::min<std::size_t>(track.extradata.size(), 24));
  std::vector<std::uint8_t> atom = {0, 0, 0, 36, 'a', 'l', 'a', 'c', 0, 0, 0, 0};
  atom.insert(atom.end(), body.begin(), body.end());
  auto decoder = open_context(AV_CODEC_ID_ALAC, atom, rate, cookie->channels);
  if (!decoder) return std::unexpected(decoder.error());
  // A layout other than the standard one for the count leaves the speakers unnamed.
  constexpr std::uint32_t kStandardTags[] = {0, 0x00640001, 0x00650002, 0x00710003, 0x00740004,
                                             0x00780005, 0x007C0006, 0x008E0007, 0x007F0008};
  std::uint32_t mask = alac_channel_mask(cookie->channels);
  if (cookie->layout_tag && *cookie->layout_tag != kStandardTags[cookie->channels]) mask = 0;
  const auto depth = cookie->bit_depth;
  const auto format = depth <= 8 ? SampleFormat::U8 : depth <= 16 ? SampleFormat::I16 : depth <= 24 ? SampleFormat::I24 : SampleFormat::I32;
  return DecoderSetup{std::move(*decoder), rate, cookie->channels, mask, format, codec::kAlac, cookie->frame_length};
}

std::expected<DecoderSetup, AudioError> make_opus(const TrackDescription& track) {
  std::vector<std::uint8_t> head = track.extradata;
  OpusHead parsed;
  if (!head.empty()) {
    if (head.size() < 19 || !std::equal(head.begin(), head.begin() + 8, "OpusHead"))
      return std::unexpected(AudioError::malformed("missing OpusHead magic"));
    if (head[8] >= 16) return std::unexpected(AudioError::malformed("OpusHead major version"));
    auto read = read_opus_head_packet(head);
    if (!read) return std::unexpected(AudioError::malformed(read.error()));
    parsed = *read;
  } else {
    const auto channels = track.channels.value_or(0);
    if (channels != 1 && channels != 2)
      return std::unexpected(AudioError::malformed("Opus track without an OpusHead (extradata) needs 1 or 2 channels"));
    parsed.channels = static_cast<std::uint8_t>(channels);
    parsed.input_rate = track.sample_rate.value_or(48000);
    head = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, parsed.channels, 0, 0, 0x80, 0xBB, 0, 0, 0, 0, 0};
  }
  auto decoder = open_context(AV_CODEC_ID_OPUS, head, 48000, parsed.channels);
  if (!decoder) return std::unexpected(decoder.error());
  const auto mask = opus_channel_mask(parsed.family, parsed.channels);
  return DecoderSetup{std::move(*decoder), 48000, channels_of(mask, parsed.channels), mask, SampleFormat::Coded,
                      codec::kOpus, std::nullopt};
}

}  // namespace

std::uint32_t default_channel_mask(std::uint32_t channels) {
  constexpr std::uint32_t kMasks[] = {0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x13F, 0x63F};
  if (channels == 12) return 0x2D63F;
  return channels < 9 ? kMasks[channels] : 0;
}

std::vector<std::uint8_t> adts_audio_specific_config(std::uint8_t object_type, std::uint8_t frequency_index,
                                                     std::uint8_t channel_config) {
  return {static_cast<std::uint8_t>((object_type << 3) | (frequency_index >> 1)),
          static_cast<std::uint8_t>(((frequency_index & 1) << 7) | ((channel_config & 0xF) << 3))};
}

std::expected<DecoderSetup, AudioError> make_decoder(const TrackDescription& track) {
  switch (track.codec) {
    case codec::kPcm: return make_pcm(track);
    case codec::kAac:
    case codec::kAacSbr: return make_aac(track);
    case codec::kMpegLayer1:
    case codec::kMpegLayer2:
    case codec::kMpegLayer3: return make_mpeg(track);
    case codec::kAlac: return make_alac(track);
    case codec::kAc3:
    case codec::kEac3: return make_ac3(track);
    case codec::kOpus: return make_opus(track);
    case codec::kFlac:
      return std::unexpected(AudioError::unsupported(fmt::format("decoding {} needs the `{}` feature", "FLAC", "flac-decode")));
    case codec::kVorbis:
      return std::unexpected(AudioError::unsupported(
          "no native Vorbis packet decoder yet; Vorbis files are read through the fallback decoding library"));
    default:
      return std::unexpected(AudioError::unsupported(fmt::format("no native {} packet decoder yet", codec_name(track.codec))));
  }
}

std::expected<void, AudioError> append_frames(std::vector<std::vector<float>>& planes,
                                              const std::vector<std::vector<float>>& frame) {
  if (planes.empty()) {
    planes = frame;
    return {};
  }
  if (planes.size() != frame.size())
    return std::unexpected(AudioError::malformed("the frames of a packet change the channel count"));
  for (std::size_t i = 0; i < planes.size(); ++i) planes[i].insert(planes[i].end(), frame[i].begin(), frame[i].end());
  return {};
}

namespace {

// The decoded frame into `planes`, converted from the decoder's sample format.
void take_frame(const AVFrame& frame, std::vector<std::vector<float>>& planes) {
  const auto channels = static_cast<std::size_t>(std::max(frame.ch_layout.nb_channels, 0));
  const auto frames = static_cast<std::size_t>(std::max(frame.nb_samples, 0));
  planes.resize(channels);
  for (auto& plane : planes) plane.resize(frames);
  const auto format = static_cast<AVSampleFormat>(frame.format);
  for (std::size_t c = 0; c < channels; ++c) {
    float* out = planes[c].data();
    if (format == AV_SAMPLE_FMT_FLTP) {
      const auto* in = reinterpret_cast<const float*>(frame.extended_data[c]);
      std::copy(in, in + frames, out);
    } else if (format == AV_SAMPLE_FMT_S16P) {
      const auto* in = reinterpret_cast<const std::int16_t*>(frame.extended_data[c]);
      for (std::size_t i = 0; i < frames; ++i) out[i] = static_cast<float>(in[i]) * 0x1p-15f;
    } else if (format == AV_SAMPLE_FMT_S32P) {
      const auto* in = reinterpret_cast<const std::int32_t*>(frame.extended_data[c]);
      for (std::size_t i = 0; i < frames; ++i) out[i] = static_cast<float>(in[i]) * 0x1p-31f;
    } else if (format == AV_SAMPLE_FMT_FLT) {
      const auto* in = reinterpret_cast<const float*>(frame.extended_data[0]);
      for (std::size_t i = 0; i < frames; ++i) out[i] = in[i * channels + c];
    } else if (format == AV_SAMPLE_FMT_S16) {
      const auto* in = reinterpret_cast<const std::int16_t*>(frame.extended_data[0]);
      for (std::size_t i = 0; i < frames; ++i) out[i] = static_cast<float>(in[i * channels + c]) * 0x1p-15f;
    } else {
      std::fill(out, out + frames, 0.0f);
    }
  }
}

}  // namespace

std::expected<void, AudioError> decode_packet(PacketDecoder& decoder, std::span<const std::uint8_t> packet,
                                              std::vector<std::vector<float>>& planes) {
  auto& state = decoder.state();
  if (state.pcm) {
    // Whole frames only; a partial frame at the end of a packet is dropped.
    const std::uint64_t frame_bytes = std::uint64_t{state.pcm_channels} * state.pcm->bytes_per_sample;
    auto converted = convert_pcm_into(packet, *state.pcm, state.pcm_channels, packet.size() / frame_bytes, planes);
    if (!converted) return std::unexpected(converted.error());
    return {};
  }
  // The library reads a little past the end of a packet: it gets its own padded copy.
  if (const int code = av_new_packet(state.packet, static_cast<int>(packet.size())); code < 0)
    return std::unexpected(decoded_alloc_error());
  std::copy(packet.begin(), packet.end(), state.packet->data);
  const int sent = avcodec_send_packet(state.context, state.packet);
  av_packet_unref(state.packet);
  if (sent < 0) return std::unexpected(library_failure(sent));
  bool first = true;
  for (;;) {
    const int received = avcodec_receive_frame(state.context, state.frame);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
    if (received < 0) return std::unexpected(library_failure(received));
    if (first) {
      take_frame(*state.frame, planes);
      first = false;
    } else {
      take_frame(*state.frame, state.frame_planes);
      av_frame_unref(state.frame);
      if (auto joined = append_frames(planes, state.frame_planes); !joined) return joined;
      continue;
    }
    av_frame_unref(state.frame);
  }
  if (first)
    for (auto& plane : planes) plane.clear();
  return {};
}

void reset_decoder(PacketDecoder& decoder) {
  if (decoder.state().context != nullptr) avcodec_flush_buffers(decoder.state().context);
}

}  // namespace tessaphon::audio
