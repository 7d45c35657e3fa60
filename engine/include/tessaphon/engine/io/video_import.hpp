#pragma once
// Importing a movie: its sound as an audio import on a new track and, when its picture can be
// read, a video source with one clip on a Video track.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

// The longest video clip, in seconds: 48 hours.
inline constexpr double kLongestVideoSeconds = 172800.0;

// {"video", "audio", "audio_error"} with a usable picture, else {"audio", "video": null,
// "video_error"}; fails only when neither picture nor sound is usable.
std::expected<Json, CommandError> import_video_file(Engine& engine, const std::filesystem::path& path,
                                                    std::shared_ptr<const std::string> bytes, std::int64_t start);

}  // namespace tessaphon::engine
