#include "tessaphon/ui_contract/fonts/font_defaults.hpp"

#include <zlib.h>

#include <array>
#include <memory>
#include <string_view>

#include "tessaphon/log/log.hpp"

namespace tessaphon::ui_contract::builtin_fonts {
std::span<const unsigned char> inter_regular();
std::span<const unsigned char> inter_semibold();
std::span<const unsigned char> hack_regular();
std::span<const unsigned char> dejavu_sans();
}  // namespace tessaphon::ui_contract::builtin_fonts

namespace tessaphon::ui_contract {
namespace {

constexpr std::string_view kLogTarget = "vantor_ui_contract::fonts::defaults";

struct BuiltinFace {
  std::string_view name;
  std::span<const unsigned char> (*stream)();
};

constexpr BuiltinFace kFaces[] = {
    {"Inter-Regular", builtin_fonts::inter_regular},
    {"Inter-SemiBold", builtin_fonts::inter_semibold},
    {"Hack", builtin_fonts::hack_regular},
    {"Ubuntu-Light", builtin_fonts::dejavu_sans},
};

// One cell a face: decoded at first use, kept for the rest of the process.
const gui::FontBytes& decoded(std::size_t face) {
  static const std::array<gui::FontBytes, std::size(kFaces)> cells = [] {
    std::array<gui::FontBytes, std::size(kFaces)> out;
    for (std::size_t i = 0; i < std::size(kFaces); ++i)
      out[i] = std::make_shared<const std::vector<std::uint8_t>>(font_inflate_builtin(kFaces[i].stream()));
    return out;
  }();
  return cells[face];
}

}  // namespace

std::vector<std::uint8_t> font_inflate_builtin(std::span<const unsigned char> stream) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return {};
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, 32768> buffer{};
  int status = Z_OK;
  while (status == Z_OK && out.size() <= kMaxBuiltinFontBytes) {
    z.next_out = buffer.data();
    z.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&z, Z_NO_FLUSH);
    const std::size_t got = buffer.size() - z.avail_out;
    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    if (status == Z_BUF_ERROR && got == 0) break;
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END || out.size() > kMaxBuiltinFontBytes) return {};
  return out;
}

gui::FontDefinitions fonts_builtin_families() {
  gui::FontDefinitions definitions;
  for (std::size_t i = 0; i < std::size(kFaces); ++i) {
    const gui::FontBytes& bytes = decoded(i);
    if (bytes->empty()) {
      log::error(kLogTarget, "the toolkit's default font {} is unavailable", kFaces[i].name);
      continue;
    }
    auto data = std::make_shared<gui::FontData>();
    data->bytes = bytes;
    gui::add_font_face(definitions, std::string(kFaces[i].name), std::move(data));
  }
  // The toolkit's icon font is named last in every family; it is drawn once it is available.
  const std::string icons(gui::kToolkitIconFontName);
  definitions.families[gui::FontFamily::monospace()] = {"Hack", "Ubuntu-Light", icons};
  definitions.families[gui::FontFamily::proportional()] = {"Inter-Regular", "Ubuntu-Light", icons};
  definitions.families[gui::FontFamily::named("semibold")] = {"Inter-SemiBold", "Ubuntu-Light", icons};
  return definitions;
}

}  // namespace tessaphon::ui_contract
