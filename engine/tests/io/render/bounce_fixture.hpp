#pragma once
// Small generated sessions for the bounce tests: tracks that each play one source of known
// samples from the session start, straight to the main mix at unity.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/engine/io/audio_sources.hpp"
#include "tessaphon/tssn/session.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine::testing {

// A sine of `frequency` Hz at `level`, `frames` long at 48 kHz.
inline std::vector<float> bounce_sine(std::size_t frames, double frequency, float level) {
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i)
    samples[i] = level * static_cast<float>(std::sin(2.0 * 3.141592653589793 * frequency * static_cast<double>(i) / 48000.0));
  return samples;
}

// Adds a track of `format` named `name` with one clip over all of `channels`, placed at 0.
inline std::uint64_t add_bounce_track(tssn::Session& session, const std::string& name, tssn::ChannelFormat format,
                                      std::vector<std::vector<float>> channels,
                                      tssn::TrackKind kind = tssn::TrackKind::Audio) {
  const std::size_t frames = channels.empty() ? 0 : channels[0].size();
  auto audio = std::make_shared<tssn::SourceAudio>();
  audio->channels = std::move(channels);
  audio->sample_rate = session.sample_rate;
  const auto source = add_audio_source(session, name, audio, std::nullopt, tssn::SourceFormat::Wav);
  const auto track = tssn::add_track(session, kind, format, name);
  tssn::Clip clip;
  clip.id = *tssn::allocate_id(session);
  clip.name = name;
  clip.start = 0;
  clip.length = static_cast<std::int64_t>(frames);
  clip.content.kind = tssn::ClipContent::Kind::Audio;
  clip.content.source = *source;
  auto* added = tssn::find_track(session.tracks, *track);
  added->playlists[added->active_playlist].clips.mut().push_back(clip);
  return *track;
}

inline std::string bounce_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline audio::DecodedAudio read_bounce(const std::filesystem::path& path) {
  const std::string bytes = bounce_file_bytes(path);
  auto decoded = audio::decode_audio_file(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, path.extension().string().substr(1));
  return decoded ? std::move(*decoded) : audio::DecodedAudio{};
}

}  // namespace tessaphon::engine::testing
