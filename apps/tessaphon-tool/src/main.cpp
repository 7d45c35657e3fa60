// Dispatches on the first word to the module of that area.
#include <cstdio>
#include <string_view>
#include <vector>

#include "areas.hpp"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs("Usage: tessaphon-tool <area> ...; areas: audio, dsp, midi, mix, playback.\n", stderr);
    return 1;
  }
  const std::string_view area = args.front();
  const std::span<const std::string_view> rest(args.data() + 1, args.size() - 1);
  if (area == "dsp") return tessaphon::tool::run_dsp(rest);
  if (area == "midi") return tessaphon::tool::run_midi(rest);
  if (area == "mix") return tessaphon::tool::run_mix(rest);
  if (area == "playback") return tessaphon::tool::run_playback(rest);
  if (area == "audio") return tessaphon::tool::run_audio(rest);
  std::fprintf(stderr, "Unknown area \"%.*s\"; areas: audio, dsp, midi, mix, playback.\n", static_cast<int>(area.size()), area.data());
  return 1;
}
