#pragma once
// Faces opened through FreeType and HarfBuzz, and the atlas their glyphs are drawn into.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <array>
#include <expected>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tessaphon/gui/fonts/font_definitions.hpp"
#include "tessaphon/gui/geometry.hpp"
#include "tessaphon/gui/text_shaping.hpp"
#include "tessaphon/gui/texture.hpp"

namespace tessaphon::gui {

struct FtLibrary {
  FT_Library library = nullptr;
  FtLibrary();
  ~FtLibrary();
  FtLibrary(const FtLibrary&) = delete;
  FtLibrary& operator=(const FtLibrary&) = delete;
};

// One face, open for shaping (HarfBuzz, in design units) and drawing (FreeType).
class LoadedFace {
 public:
  static std::expected<std::unique_ptr<LoadedFace>, std::string> open(
      FT_Library library, std::string name, std::shared_ptr<const FontData> data);
  ~LoadedFace();
  LoadedFace(const LoadedFace&) = delete;
  LoadedFace& operator=(const LoadedFace&) = delete;

  bool covers(char32_t cp) const { return FT_Get_Char_Index(ft_, cp) != 0; }
  // Glyphs of bytes [begin, end) of `text` (the rest is context), in visual order.
  std::vector<ShapedGlyph> shape(std::string_view text, std::size_t begin, std::size_t end,
                                 bool rtl, std::span<const FontVariation> variations,
                                 std::optional<float> weight);
  float units_per_em() const { return static_cast<float>(units_per_em_); }
  // Ascender and descender (negative below the baseline) and line gap, in design units.
  float ascender() const { return ascender_; }
  float descender() const { return descender_; }
  float line_gap() const { return line_gap_; }
  float underline_position() const { return underline_position_; }
  float underline_thickness() const { return underline_thickness_; }
  const FontTweak& tweak() const { return data_->tweak; }
  FT_Face ft() const { return ft_; }
  // Sets the face's variation coordinates: the face's own, then `extra`, then the weight.
  void set_ft_variations(std::span<const FontVariation> extra, std::optional<float> weight);
  std::vector<hb_variation_t> hb_variations(std::span<const FontVariation> extra,
                                            std::optional<float> weight) const;
  bool has_weight_axis() const { return has_weight_axis_; }

 private:
  LoadedFace() = default;
  std::string name_;
  std::shared_ptr<const FontData> data_;
  FT_Face ft_ = nullptr;
  hb_blob_t* blob_ = nullptr;
  hb_face_t* hb_face_ = nullptr;
  hb_font_t* hb_font_ = nullptr;
  int units_per_em_ = 1000;
  float ascender_ = 0, descender_ = 0, line_gap_ = 0;
  float underline_position_ = 0, underline_thickness_ = 0;
  bool has_weight_axis_ = false;
};

// Where a drawn glyph sits in the atlas and how its bitmap lies against the pen, in pixels.
struct AtlasGlyph {
  Rect uv;        // 0..1
  int left = 0;   // bitmap's left edge right of the pen
  int top = 0;    // bitmap's top edge above the baseline
  int width = 0;
  int height = 0;
};

// Glyph coverage packed in shelves into one premultiplied white RGBA image. Texel (0, 0) is
// opaque white for untextured shapes.
class FontAtlas {
 public:
  explicit FontAtlas(std::uint32_t side);
  // Space for a bitmap of `w` x `h`; none when the atlas is full.
  std::optional<std::array<std::uint32_t, 2>> allocate(std::uint32_t w, std::uint32_t h);
  void put(std::array<std::uint32_t, 2> at, const FT_Bitmap& bitmap);
  std::uint32_t side() const { return side_; }
  // The changed part since the last call (the whole image the first time).
  std::optional<ImageDelta> take_delta();
  void clear();

 private:
  std::uint32_t side_;
  std::shared_ptr<ColorImage> image_;
  std::uint32_t x_ = 0, y_ = 0, row_height_ = 0;
  bool whole_dirty_ = true;
  std::optional<std::array<std::uint32_t, 4>> dirty_;  // x0, y0, x1, y1
};

}  // namespace tessaphon::gui
