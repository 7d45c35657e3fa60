#include "flac_encoder.hpp"

#include <cstring>

namespace tessaphon::audio {
namespace {

constexpr std::uint32_t kBlockSize = 4096;
constexpr std::uint32_t kCompressionLevel = 5;

std::string state_text(const FLAC__StreamEncoder* encoder) {
  return FLAC__stream_encoder_get_resolved_state_string(encoder);
}

}  // namespace

std::expected<std::unique_ptr<FlacEncoder>, std::string> FlacEncoder::create(
    std::uint32_t sample_rate, std::uint32_t channels, std::uint32_t bits,
    const std::optional<std::string>& comment) {
  std::unique_ptr<FlacEncoder> self(new FlacEncoder());
  self->encoder_ = FLAC__stream_encoder_new();
  if (self->encoder_ == nullptr) return std::unexpected("the encoder could not be allocated");
  FLAC__StreamEncoder* e = self->encoder_;
  FLAC__stream_encoder_set_channels(e, channels);
  FLAC__stream_encoder_set_bits_per_sample(e, bits);
  FLAC__stream_encoder_set_sample_rate(e, sample_rate);
  FLAC__stream_encoder_set_compression_level(e, kCompressionLevel);
  FLAC__stream_encoder_set_blocksize(e, kBlockSize);
  // 32-bit samples lie outside the streamable subset, which the library enforces when asked to.
  FLAC__stream_encoder_set_streamable_subset(e, bits <= 24);
  if (comment) {
    self->comment_ = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    if (self->comment_ == nullptr ||
        !FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(
            &entry, comment->substr(0, comment->find('=')).c_str(),
            comment->substr(comment->find('=') + 1).c_str()) ||
        !FLAC__metadata_object_vorbiscomment_append_comment(self->comment_, entry, false))
      return std::unexpected("the comment block could not be made");
    FLAC__stream_encoder_set_metadata(e, &self->comment_, 1);
  }
  const FLAC__StreamEncoderInitStatus status = FLAC__stream_encoder_init_stream(
      e, &FlacEncoder::on_write, nullptr, nullptr, &FlacEncoder::on_metadata, self.get());
  if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
    if (status == FLAC__STREAM_ENCODER_INIT_STATUS_ENCODER_ERROR)
      return std::unexpected(state_text(e));
    return std::unexpected(FLAC__StreamEncoderInitStatusString[status]);
  }
  return self;
}

FlacEncoder::~FlacEncoder() {
  // Deleting a started encoder finishes its stream; that output goes nowhere.
  if (encoder_ != nullptr) FLAC__stream_encoder_delete(encoder_);
  if (comment_ != nullptr) FLAC__metadata_object_delete(comment_);
}

std::expected<void, std::string> FlacEncoder::encode(std::span<std::int32_t* const> channels,
                                                     std::uint32_t frames) {
  if (frames == 0) return {};
  if (!FLAC__stream_encoder_process(encoder_, channels.data(), frames))
    return std::unexpected(state_text(encoder_));
  return {};
}

std::expected<void, std::string> FlacEncoder::finish() {
  finished_ = true;
  if (!FLAC__stream_encoder_finish(encoder_)) return std::unexpected(state_text(encoder_));
  return {};
}

FLAC__StreamEncoderWriteStatus FlacEncoder::on_write(const FLAC__StreamEncoder*,
                                                     const FLAC__byte bytes[], size_t size,
                                                     std::uint32_t, std::uint32_t, void* self) {
  auto& output = static_cast<FlacEncoder*>(self)->output_;
  output.insert(output.end(), bytes, bytes + size);
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// Without a seek callback the library hands the final stream information here instead of
// rewriting it itself.
void FlacEncoder::on_metadata(const FLAC__StreamEncoder*, const FLAC__StreamMetadata* metadata,
                              void* self) {
  if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
  auto* encoder = static_cast<FlacEncoder*>(self);
  if (!encoder->finished_) return;
  const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
  auto& out = encoder->stream_info_;
  out[0] = static_cast<std::uint8_t>(info.min_blocksize >> 8);
  out[1] = static_cast<std::uint8_t>(info.min_blocksize);
  out[2] = static_cast<std::uint8_t>(info.max_blocksize >> 8);
  out[3] = static_cast<std::uint8_t>(info.max_blocksize);
  for (int i = 0; i < 3; ++i) {
    out[4 + i] = static_cast<std::uint8_t>(info.min_framesize >> (16 - 8 * i));
    out[7 + i] = static_cast<std::uint8_t>(info.max_framesize >> (16 - 8 * i));
  }
  // Sample rate (20 bits), channels - 1 (3), bits - 1 (5), total samples (36).
  const std::uint64_t packed = (std::uint64_t{info.sample_rate} << 44) |
                               (std::uint64_t{info.channels - 1} << 41) |
                               (std::uint64_t{info.bits_per_sample - 1} << 36) |
                               (info.total_samples & ((std::uint64_t{1} << 36) - 1));
  for (int i = 0; i < 8; ++i) out[10 + i] = static_cast<std::uint8_t>(packed >> (56 - 8 * i));
  std::memcpy(out.data() + 18, info.md5sum, 16);
}

}  // namespace tessaphon::audio
