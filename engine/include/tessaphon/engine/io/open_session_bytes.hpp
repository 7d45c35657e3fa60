#pragma once
// Opening a session from the bytes of a file: a zipped bundle with its audio, or a bare session
// document. What the document names but the bytes do not carry is listed as missing media.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

// Bundles begin with a ZIP local file header.
bool is_session_bundle(std::span<const std::uint8_t> bytes);

// Replaces the engine's session and gives the missing-media texts (each also pushed as the notice
// "missing media: {text}"); on failure the engine is untouched and the sentence is returned. The
// stored file path becomes "{stem}.tssnz" in the folder of the opened file, made absolute.
std::expected<std::vector<std::string>, std::string> open_session_bytes(Engine& engine,
                                                                        const std::filesystem::path& path,
                                                                        std::span<const std::uint8_t> bytes);

}  // namespace tessaphon::engine
