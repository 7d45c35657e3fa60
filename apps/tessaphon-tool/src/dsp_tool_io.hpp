#pragma once
// What the dsp area's subcommands share: the one-sentence refusal, number words, built-ins with
// PARAM=VALUE settings, and audio files read whole and written as 32-bit float WAV.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_instance.hpp"

namespace tessaphon::tool {

// Prints the sentence on stderr; returns the exit status 1.
int fail(const std::string& sentence);

std::string in_quotes(std::string_view text);

// A whole decimal number word, or none.
std::optional<double> number(std::string_view text);

// Creates the built-in and sets each PARAM=VALUE in order; the error is the sentence to show.
std::expected<dsp::PluginBox, std::string> create_with(std::string_view id,
                                                       std::span<const std::string_view> values);

// A decoded file as the subcommands use it; kept apart from the reader's own record so that only
// read_audio_file follows that record's shape.
struct AudioFile {
  std::vector<std::vector<float>> channels;  // all of one length
  std::uint32_t sample_rate = 0;
};

// The file decoded whole, its channels cut to the shortest; the error names the file.
std::expected<AudioFile, std::string> read_audio_file(const std::string& path);

// Writes the channels (cut to the shortest) as a 32-bit float WAV file.
std::expected<void, std::string> write_float_wav(const std::string& path,
                                                 std::span<const std::vector<float>> channels,
                                                 std::uint32_t rate);

// Options of the form `--name VALUE` (each a number) followed by the positional words.
struct ParsedWords {
  std::vector<std::pair<std::string_view, double>> options;
  std::vector<std::string_view> positional;
  std::optional<double> option(std::string_view name) const;
};

// Splits `args`; an option outside `known`, or one without a number after it, is refused.
std::expected<ParsedWords, std::string> parse_words(std::span<const std::string_view> args,
                                                    std::span<const std::string_view> known);

}  // namespace tessaphon::tool
