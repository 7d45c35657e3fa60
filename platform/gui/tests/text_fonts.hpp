#pragma once
// The faces the text tests lay out with: DejaVu Sans, then Noto Sans CJK for what it lacks.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tessaphon/gui/fonts/font_definitions.hpp"

namespace tessaphon::gui::testing {

inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kNotoSansCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

inline std::shared_ptr<const FontData> face_file(const std::string& path, std::uint32_t index = 0) {
  std::ifstream in(path, std::ios::binary);
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
  auto data = std::make_shared<FontData>();
  data->bytes = std::move(bytes);
  data->index = index;
  return data;
}

// `with_cjk`: the proportional family falls back to the CJK face.
inline FontDefinitions test_fonts(bool with_cjk = true) {
  FontDefinitions d;
  add_font_face(d, "dejavu", face_file(kDejaVuSans));
  std::vector<std::string> chain{"dejavu"};
  if (with_cjk) {
    add_font_face(d, "noto-cjk", face_file(kNotoSansCjk));
    chain.push_back("noto-cjk");
  }
  d.families[FontFamily::proportional()] = chain;
  return d;
}

}  // namespace tessaphon::gui::testing
