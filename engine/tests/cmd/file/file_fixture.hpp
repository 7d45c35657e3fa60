#pragma once
// Sessions with audio held only in memory, and the commands of the file family run through the
// engine's command entry, for the file command tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cmd/track/track_fixture.hpp"
#include "scratch_folder.hpp"
#include "session_builder.hpp"
#include "tessaphon/audio/decoded_audio.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session.hpp"
#include "tessaphon/tssn/source_audio.hpp"

namespace tessaphon::engine::testing {

// `frames` frames of a ramp on each of `channels` channels, at `rate`.
inline std::shared_ptr<const tssn::SourceAudio> ramp_audio(std::size_t channels, std::size_t frames,
                                                          std::uint32_t rate = 48000, float step = 0.001f) {
  audio::DecodedAudio decoded;
  decoded.buffer.sample_rate = rate;
  decoded.buffer.planes.assign(channels, std::vector<float>(frames));
  for (auto& plane : decoded.buffer.planes)
    for (std::size_t i = 0; i < frames; ++i) plane[i] = step * static_cast<float>(i % 500);
  return tssn::build_source_audio(std::move(decoded));
}

// An unsaved source `id` named `name` whose audio is `audio`.
inline void add_memory_source(tssn::Session& session, std::uint64_t id, std::string name,
                              std::shared_ptr<const tssn::SourceAudio> audio) {
  tssn::Source source;
  source.id = id;
  source.name = std::move(name);
  source.path = "Audio Files/" + source.name + ".wav";
  source.channels = static_cast<std::uint16_t>(audio->channels.size());
  source.frames = audio->frames();
  source.sample_rate = audio->sample_rate;
  source.unsaved = true;
  session.sources.push_back(source);
  tssn::insert_source_audio(session.source_audio, id, std::move(audio));
  session.next_id = std::max(session.next_id, id + 1);
}

}  // namespace tessaphon::engine::testing
