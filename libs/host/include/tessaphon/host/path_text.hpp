#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tessaphon::host {

// Why a path text names no local file.
enum class PathProblem : std::uint8_t {
  OnAnotherComputer,
  NamesDevice,
  NotFilePath,
  NotValid,
};

// "the path is on another computer", "the path names a device, not a file", "the link is not a
// file path", "the path is not valid".
std::string_view to_text(PathProblem problem);

// Turns a typed, pasted or linked path text (UTF-8, possibly a "file:" link) into a normalised
// path, or says in one short sentence why it names no local file. A relative text continues
// from the folder of `base`, the path of the file that mentions it (bytes, not necessarily
// UTF-8). Windows forms, network paths, device names and URL schemes are recognised so that each
// gets its own refusal. No file system is consulted.
std::expected<std::string, PathProblem> resolve_path_text(std::string_view text,
                                                          std::optional<std::string_view> base);

// Whether `component` is a reserved device name such as "con", "nul.txt", "LPT1 " or "aux:x".
bool is_reserved_device_name(std::string_view component);

}  // namespace tessaphon::host
