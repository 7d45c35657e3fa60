#include "tessaphon/gui/fonts/face_facts.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TRUETYPE_TABLES_H

#include <memory>
#include <string_view>

namespace tessaphon::gui {
namespace {

struct LibraryRelease {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceRelease {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<FT_LibraryRec_, LibraryRelease>;
using Face = std::unique_ptr<FT_FaceRec_, FaceRelease>;

// A face opened from memory; the library lives as long as the face.
struct OpenFace {
  Library library;
  Face face;
};

std::expected<OpenFace, std::string> open_face(std::span<const std::uint8_t> bytes,
                                               std::uint32_t index) {
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) return std::unexpected(std::string("FreeType did not start"));
  OpenFace open{Library(raw_library), nullptr};
  FT_Face raw_face = nullptr;
  if (index > 0xFFFF ||
      FT_New_Memory_Face(raw_library, bytes.data(), static_cast<FT_Long>(bytes.size()),
                         static_cast<FT_Long>(index), &raw_face) != 0)
    return std::unexpected(std::string("the font file cannot be read"));
  open.face.reset(raw_face);
  return open;
}

bool has_table(FT_Face face, std::string_view tag) {
  FT_ULong length = 0;
  const FT_ULong key = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
  return FT_Load_Sfnt_Table(face, key, 0, nullptr, &length) == 0 && length > 0;
}

}  // namespace

std::expected<FaceFacts, std::string> read_face_facts(std::span<const std::uint8_t> bytes,
                                                      std::uint32_t index) {
  auto open = open_face(bytes, index);
  if (!open) return std::unexpected(open.error());
  FT_Face face = open->face.get();
  FaceFacts facts;
  if (face->family_name != nullptr) facts.family = face->family_name;
  if (face->style_name != nullptr) facts.style = face->style_name;
  facts.faces_in_file = static_cast<std::uint32_t>(face->num_faces);
  facts.has_color_tables =
      has_table(face, "COLR") || has_table(face, "CBDT") || has_table(face, "sbix") || has_table(face, "SVG ");
  FT_MM_Var* axes = nullptr;
  if (FT_HAS_MULTIPLE_MASTERS(face) && FT_Get_MM_Var(face, &axes) == 0) {
    for (FT_UInt i = 0; i < axes->num_axis; ++i) {
      const FT_Var_Axis& axis = axes->axis[i];
      if (axis.tag == FT_MAKE_TAG('w', 'g', 'h', 't')) {
        facts.weight_axis = AxisRange{static_cast<float>(axis.minimum) / 65536.0f,
                                      static_cast<float>(axis.def) / 65536.0f,
                                      static_cast<float>(axis.maximum) / 65536.0f};
        break;
      }
    }
    FT_Done_MM_Var(open->library.get(), axes);
  }
  return facts;
}

bool face_covers(std::span<const std::uint8_t> bytes, std::uint32_t index, std::u32string_view text) {
  auto open = open_face(bytes, index);
  if (!open) return false;
  for (char32_t c : text)
    if (FT_Get_Char_Index(open->face.get(), c) == 0) return false;
  return true;
}

}  // namespace tessaphon::gui
