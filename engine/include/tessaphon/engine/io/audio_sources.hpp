#pragma once
// Audio that the program creates or brings in becomes a source of the session whose samples stay
// in memory until the next save writes them into "Audio Files".
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tessaphon/audio/decoded_audio.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// Appends an unsaved source named after the stem of `name` and stores `audio` for it. Without a
// `path` the source gets "Audio Files/{stem}.wav" or "Audio Files/{stem}-{n}.wav", the lowest
// number that neither another source's path nor a file already in the session's folder holds.
// Gives the new id, or the refusal of an exhausted id counter.
std::expected<std::uint64_t, std::string> add_audio_source(tssn::Session& session, std::string_view name,
                                                           std::shared_ptr<const tssn::SourceAudio> audio,
                                                           std::optional<std::string> path,
                                                           tssn::SourceFormat format);

// Converts `audio` to the session's rate (rate 0 is taken as it is) and adds it.
std::expected<std::uint64_t, std::string> conform_sample_rate(tssn::Session& session, std::string_view name,
                                                              audio::DecodedAudio audio,
                                                              std::optional<std::string> path,
                                                              tssn::SourceFormat format);

// Why audio from outside cannot be brought to the session's rate.
struct ConformRefusal {
  enum class Kind : std::uint8_t { RateTooLow, TooLarge };
  Kind kind = Kind::RateTooLow;
  std::uint32_t source_rate = 0;
  std::uint32_t target_rate = 0;
  friend bool operator==(const ConformRefusal&, const ConformRefusal&) = default;
};

// The limit on converted samples (all channels) of imports and bundle media.
inline constexpr std::uint64_t kConformSampleLimit = std::uint64_t{1} << 30;

// Up-conversion beyond 128-fold and results above `max_samples` are refused; otherwise the audio
// comes back at `target_rate`.
std::expected<audio::DecodedAudio, ConformRefusal> conform_audio_for_import(audio::DecodedAudio audio,
                                                                            std::uint32_t target_rate,
                                                                            std::uint64_t max_samples);

// "its {from} Hz sample rate is too low to convert to the session's {to} Hz (at most 128-fold)"
// or "file is too large to import".
std::string conform_refusal_text(const ConformRefusal& refusal);

}  // namespace tessaphon::engine
