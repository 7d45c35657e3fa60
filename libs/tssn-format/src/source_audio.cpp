#include "tessaphon/tssn/source_audio.hpp"

#include <algorithm>

namespace tessaphon::tssn {

std::uint64_t SourceAudio::frames() const {
  if (channels.empty()) return 0;
  const auto shortest =
      std::min_element(channels.begin(), channels.end(),
                       [](const auto& a, const auto& b) { return a.size() < b.size(); });
  return shortest->size();
}

std::shared_ptr<const SourceAudio> build_source_audio(audio::DecodedAudio decoded) {
  auto record = std::make_shared<SourceAudio>();
  record->channels = std::move(decoded.buffer.planes);
  record->sample_rate = decoded.buffer.sample_rate;
  record->channel_mask = decoded.info.channel_mask;
  record->peaks.reserve(record->channels.size());
  for (const auto& channel : record->channels)
    record->peaks.push_back(audio::build_sample_summary(channel));
  return record;
}

std::shared_ptr<const SourceAudio> insert_source_audio(SourceAudioTable& table, std::uint64_t id,
                                                       std::shared_ptr<const SourceAudio> audio) {
  auto& slot = table[id];
  std::swap(slot, audio);
  return audio;
}

std::shared_ptr<const SourceAudio> remove_source_audio(SourceAudioTable& table, std::uint64_t id) {
  const auto found = table.find(id);
  if (found == table.end()) return nullptr;
  auto record = std::move(found->second);
  table.erase(found);
  return record;
}

const SourceAudio* find_source_audio(const SourceAudioTable& table, std::uint64_t id) {
  const auto found = table.find(id);
  return found == table.end() ? nullptr : found->second.get();
}

}  // namespace tessaphon::tssn
