#pragma once
// An ALSA configuration of the tests' own, so that streams run on PCMs that need no sound card:
// `null` PCMs that discard or deliver silence, and `file` PCMs that write what is played to a file
// or read capture from one. Neither is paced by a clock, so tests bound their runs by counts.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tessaphon::audio_io::testing {

struct AlsaTestConfig {
  std::filesystem::path folder;
  std::filesystem::path played;    // what the "tofile" PCM was given, raw
  std::filesystem::path captured;  // what the "fromfile" PCM delivers, raw
};

// Writes the configuration once per process and points ALSA_CONFIG_PATH at it. PCMs: "default"
// and "quiet" (null, both directions), "tofile" (playback only, into `played`) and "fromfile"
// (capture, from `captured`), and "broken", listed but on a card that does not exist.
inline const AlsaTestConfig& alsa_test_config() {
  static const AlsaTestConfig config = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaphon-alsa-XXXXXX").string();
    AlsaTestConfig c;
    if (::mkdtemp(pattern.data()) == nullptr) return c;
    c.folder = pattern;
    c.played = c.folder / "played.raw";
    c.captured = c.folder / "captured.raw";
    std::ofstream(c.captured, std::ios::binary).put('\0');
    const std::filesystem::path conf = c.folder / "alsa.conf";
    std::ofstream out(conf);
    out << "pcm.null { type null }\n"
        << "pcm.!default { type null hint { show on description \"Silent Default\" } }\n"
        << "pcm.quiet { type null hint { show on description \"Quiet Out\" } }\n"
        << "pcm.tofile { type file slave.pcm \"null\" file \"" << c.played.string()
        << "\" format \"raw\" hint { show on description \"To File\" } }\n"
        << "pcm.fromfile { type file slave.pcm \"null\" file \"/dev/null\" infile \"" << c.captured.string()
        << "\" format \"raw\" hint { show on description \"From File\" } }\n"
        << "pcm.broken { type hw card 97 hint { show on description \"Broken Card\" } }\n";
    out.close();
    ::setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
    return c;
  }();
  return config;
}

}  // namespace tessaphon::audio_io::testing
