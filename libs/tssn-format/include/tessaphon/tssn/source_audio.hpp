#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "tessaphon/audio/sample_summary.hpp"
#include "tessaphon/audio/decoded_audio.hpp"

namespace tessaphon::tssn {

// The decoded audio of one source with its waveform overview. Built once and never changed, so
// the session, its copies, playback snapshots and offline renders share it without locks.
struct SourceAudio {
  std::vector<std::vector<float>> channels;  // one vector of samples per channel
  std::uint32_t sample_rate = 0;
  // Taken over from the decoded file unchanged; the session model does not read it.
  std::uint32_t channel_mask = 0;
  std::vector<audio::SampleSummary> peaks;  // one per channel
  // The length of the shortest channel.
  std::uint64_t frames() const;
  friend bool operator==(const SourceAudio&, const SourceAudio&) = default;
};

// Source id to its shared record, by ascending id. Not part of the document. Copying a table
// shares every record; comparing two tables compares ids and record identity, never samples.
using SourceAudioTable = std::map<std::uint64_t, std::shared_ptr<const SourceAudio>>;

// Takes the channels over without copying them and computes their peak levels.
std::shared_ptr<const SourceAudio> build_source_audio(audio::DecodedAudio decoded);

// Stores `audio` under `id` and gives back the record that was there, if any.
std::shared_ptr<const SourceAudio> insert_source_audio(SourceAudioTable& table, std::uint64_t id,
                                                       std::shared_ptr<const SourceAudio> audio);
// Removes the entry of `id` and gives it back, if there was one.
std::shared_ptr<const SourceAudio> remove_source_audio(SourceAudioTable& table, std::uint64_t id);
// The record of `id`, or null; a caller that keeps it takes its own reference from the table.
const SourceAudio* find_source_audio(const SourceAudioTable& table, std::uint64_t id);

}  // namespace tessaphon::tssn
