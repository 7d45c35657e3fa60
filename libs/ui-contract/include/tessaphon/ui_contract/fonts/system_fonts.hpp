#pragma once
// The desktop's own faces: sans-serif regular and bold, a Korean and a Chinese face, found by
// asking fontconfig's fc-match or, failing that, in fixed lists of well-known font files.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/gui/fonts/font_definitions.hpp"
#include "tessaphon/ui_contract/fonts/font_slot.hpp"

namespace tessaphon::ui_contract {

inline constexpr std::uint64_t kMaxSystemFontBytes = 67108864;

struct FaceQuery {
  std::string pattern;
  std::optional<std::string> language;
  std::vector<std::pair<std::string, std::uint32_t>> fallback;  // file and face index
};

// How fc-match runs: found on PATH under `program`, given at most `timeout` before it is killed,
// and read for at most `max_output` bytes; past either the answer counts as a failure.
struct FcMatchRun {
  std::string program = "fc-match";
  std::chrono::milliseconds timeout{10000};
  std::size_t max_output = 65536;
};

// The four queries in the order they run: regular, bold, Korean, Chinese.
const std::vector<FaceQuery>& system_face_queries();

std::optional<gui::FontData> fc_match_query(const FaceQuery& query, bool system_fonts,
                                            const FcMatchRun& run = {});

// The toolkit's defaults with the system faces and the "bold" family added.
gui::FontDefinitions system_fonts_probe(bool system_fonts, const gui::FontDefinitions& defaults,
                                        const std::vector<FaceQuery>& queries = system_face_queries(),
                                        const FcMatchRun& run = {});

// The probe, the "signature" and "semibold" aliases, and the installation.
void install_system_fonts(FontSlot& slot, bool system_fonts, const gui::FontDefinitions& defaults,
                          const std::vector<FaceQuery>& queries = system_face_queries(),
                          const FcMatchRun& run = {});

}  // namespace tessaphon::ui_contract
