#include "font_faces.hpp"

#include FT_MULTIPLE_MASTERS_H
#include FT_TRUETYPE_TABLES_H

#include <hb-ot.h>

#include <algorithm>
#include <cstring>

namespace tessaphon::gui {

namespace {

constexpr std::array<char, 4> kWeightTag{'w', 'g', 'h', 't'};

hb_tag_t tag_of(const std::array<char, 4>& t) {
  return HB_TAG(t[0], t[1], t[2], t[3]);
}

}  // namespace

FtLibrary::FtLibrary() {
  FT_Init_FreeType(&library);
}

FtLibrary::~FtLibrary() {
  if (library != nullptr) FT_Done_FreeType(library);
}

std::expected<std::unique_ptr<LoadedFace>, std::string> LoadedFace::open(
    FT_Library library, std::string name, std::shared_ptr<const FontData> data) {
  if (library == nullptr) return std::unexpected(std::string("FreeType did not start"));
  if (!data || !data->bytes || data->bytes->empty())
    return std::unexpected("the face " + name + " has no bytes");
  std::unique_ptr<LoadedFace> face(new LoadedFace());
  face->name_ = std::move(name);
  face->data_ = std::move(data);
  const auto& bytes = *face->data_->bytes;
  if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()),
                         static_cast<FT_Long>(face->data_->index), &face->ft_) != 0) {
    face->ft_ = nullptr;
    return std::unexpected("the face " + face->name_ + " cannot be read");
  }
  if (!FT_IS_SCALABLE(face->ft_)) return std::unexpected("the face " + face->name_ + " is not scalable");
  face->blob_ = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                               nullptr, nullptr);
  face->hb_face_ = hb_face_create(face->blob_, face->data_->index);
  face->hb_font_ = hb_font_create(face->hb_face_);
  face->units_per_em_ = std::max<int>(face->ft_->units_per_EM, 1);
  hb_font_set_scale(face->hb_font_, face->units_per_em_, face->units_per_em_);
  face->ascender_ = face->ft_->ascender;
  face->descender_ = face->ft_->descender;
  face->line_gap_ = std::max<float>(face->ft_->height - (face->ft_->ascender - face->ft_->descender), 0);
  face->underline_position_ = face->ft_->underline_position;
  face->underline_thickness_ = face->ft_->underline_thickness;
  if (FT_HAS_MULTIPLE_MASTERS(face->ft_)) {
    FT_MM_Var* mm = nullptr;
    if (FT_Get_MM_Var(face->ft_, &mm) == 0) {
      for (FT_UInt i = 0; i < mm->num_axis; ++i)
        if (mm->axis[i].tag == tag_of(kWeightTag)) face->has_weight_axis_ = true;
      FT_Done_MM_Var(library, mm);
    }
  }
  return face;
}

LoadedFace::~LoadedFace() {
  if (hb_font_ != nullptr) hb_font_destroy(hb_font_);
  if (hb_face_ != nullptr) hb_face_destroy(hb_face_);
  if (blob_ != nullptr) hb_blob_destroy(blob_);
  if (ft_ != nullptr) FT_Done_Face(ft_);
}

std::vector<hb_variation_t> LoadedFace::hb_variations(std::span<const FontVariation> extra,
                                                      std::optional<float> weight) const {
  std::vector<hb_variation_t> out;
  const auto add = [&](const FontVariation& v) {
    out.push_back({tag_of(v.tag), v.value});
  };
  for (const FontVariation& v : data_->variations) add(v);
  for (const FontVariation& v : extra) add(v);
  if (has_weight_axis_ && weight) add({kWeightTag, *weight});
  return out;
}

void LoadedFace::set_ft_variations(std::span<const FontVariation> extra,
                                   std::optional<float> weight) {
  if (!FT_HAS_MULTIPLE_MASTERS(ft_)) return;
  FT_MM_Var* mm = nullptr;
  if (FT_Get_MM_Var(ft_, &mm) != 0) return;
  std::vector<FT_Fixed> coords(mm->num_axis);
  for (FT_UInt i = 0; i < mm->num_axis; ++i) coords[i] = mm->axis[i].def;
  for (const hb_variation_t& v : hb_variations(extra, weight)) {
    for (FT_UInt i = 0; i < mm->num_axis; ++i) {
      if (mm->axis[i].tag != v.tag) continue;
      const double value = std::clamp<double>(v.value, mm->axis[i].minimum / 65536.0,
                                              mm->axis[i].maximum / 65536.0);
      coords[i] = static_cast<FT_Fixed>(value * 65536.0);
    }
  }
  FT_Set_Var_Design_Coordinates(ft_, mm->num_axis, coords.data());
  FT_Done_MM_Var(ft_->glyph->library, mm);
}

std::vector<ShapedGlyph> LoadedFace::shape(std::string_view text, std::size_t begin,
                                           std::size_t end, bool rtl,
                                           std::span<const FontVariation> variations,
                                           std::optional<float> weight) {
  const std::vector<hb_variation_t> vars = hb_variations(variations, weight);
  hb_font_set_variations(hb_font_, vars.data(), static_cast<unsigned>(vars.size()));
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()),
                     static_cast<unsigned>(begin), static_cast<int>(end - begin));
  hb_buffer_guess_segment_properties(buffer);
  hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_shape(hb_font_, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  std::vector<ShapedGlyph> glyphs(count);
  for (unsigned i = 0; i < count; ++i) {
    glyphs[i] = {info[i].codepoint,     info[i].cluster,    pos[i].x_advance,
                 pos[i].y_advance,      pos[i].x_offset,    pos[i].y_offset};
  }
  hb_buffer_destroy(buffer);
  return glyphs;
}

std::expected<std::vector<ShapedGlyph>, std::string> shape_text(const FontData& face,
                                                                std::string_view utf8,
                                                                ShapeDirection direction) {
  FtLibrary library;
  auto data = std::make_shared<const FontData>(face);
  auto loaded = LoadedFace::open(library.library, "face", std::move(data));
  if (!loaded) return std::unexpected(loaded.error());
  // The face's own variations are applied by the loaded face itself.
  return (*loaded)->shape(utf8, 0, utf8.size(), direction == ShapeDirection::RightToLeft, {},
                          std::nullopt);
}

FontAtlas::FontAtlas(std::uint32_t side)
    : side_(side), image_(std::make_shared<ColorImage>()) {
  clear();
}

void FontAtlas::clear() {
  image_ = std::make_shared<ColorImage>(
      ColorImage{side_, side_, std::vector<std::uint8_t>(std::size_t{side_} * side_ * 4, 0)});
  std::fill_n(image_->pixels.begin(), 4, std::uint8_t{255});
  // The white texel keeps a column and a row of space to itself.
  x_ = 2;
  y_ = 0;
  row_height_ = 2;
  whole_dirty_ = true;
  dirty_.reset();
}

std::optional<std::array<std::uint32_t, 2>> FontAtlas::allocate(std::uint32_t w, std::uint32_t h) {
  // One texel of space around each glyph keeps linear filtering from bleeding neighbours in.
  const std::uint32_t pw = w + 1;
  const std::uint32_t ph = h + 1;
  if (pw > side_ || ph > side_) return std::nullopt;
  if (x_ + pw > side_) {
    y_ += row_height_;
    x_ = 0;
    row_height_ = 0;
  }
  if (y_ + ph > side_) return std::nullopt;
  const std::array<std::uint32_t, 2> at{x_, y_};
  x_ += pw;
  row_height_ = std::max(row_height_, ph);
  return at;
}

void FontAtlas::put(std::array<std::uint32_t, 2> at, const FT_Bitmap& bitmap) {
  if (image_.use_count() > 1) image_ = std::make_shared<ColorImage>(*image_);
  auto& px = image_->pixels;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned col = 0; col < bitmap.width; ++col) {
      const std::size_t i = (std::size_t{at[1] + row} * side_ + at[0] + col) * 4;
      std::memset(&px[i], src[col], 4);
    }
  }
  const std::array<std::uint32_t, 4> box{at[0], at[1], at[0] + bitmap.width, at[1] + bitmap.rows};
  if (!dirty_) {
    dirty_ = box;
  } else {
    auto& d = *dirty_;
    d = {std::min(d[0], box[0]), std::min(d[1], box[1]), std::max(d[2], box[2]),
         std::max(d[3], box[3])};
  }
}

std::optional<ImageDelta> FontAtlas::take_delta() {
  const TextureOptions options{TextureFilter::Linear, TextureFilter::Linear,
                               TextureWrap::ClampToEdge};
  if (whole_dirty_) {
    whole_dirty_ = false;
    dirty_.reset();
    return ImageDelta{image_, options, std::nullopt};
  }
  if (!dirty_) return std::nullopt;
  const auto [x0, y0, x1, y1] = *dirty_;
  dirty_.reset();
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  auto part = std::make_shared<ColorImage>(ColorImage{x1 - x0, y1 - y0, {}});
  part->pixels.reserve(std::size_t{part->width} * part->height * 4);
  for (std::uint32_t y = y0; y < y1; ++y) {
    const auto row = image_->pixels.begin() + static_cast<std::ptrdiff_t>((std::size_t{y} * side_ + x0) * 4);
    part->pixels.insert(part->pixels.end(), row, row + static_cast<std::ptrdiff_t>(part->width) * 4);
  }
  return ImageDelta{std::move(part), options, std::array<std::uint32_t, 2>{x0, y0}};
}

}  // namespace tessaphon::gui
