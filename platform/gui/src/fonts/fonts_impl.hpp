#pragma once
// Inside the fonts object: the open faces, the drawn glyphs and the cached galleys.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "font_faces.hpp"
#include "tessaphon/gui/fonts/fonts.hpp"

namespace tessaphon::gui {

struct Fonts::Impl {
  FontDefinitions definitions;
  FontHooks hooks;
  FtLibrary ft;
  std::map<std::string, std::unique_ptr<LoadedFace>> faces;  // the readable ones
  FontAtlas atlas{2048};
  // (face, glyph, size in 1/64 px, italic, weight, variations' hash) → the drawn glyph.
  using GlyphKey = std::tuple<const LoadedFace*, std::uint32_t, std::int32_t, bool, std::int32_t,
                              std::size_t>;
  std::map<GlyphKey, AtlasGlyph> glyphs;
  // Set when the atlas ran full and started over: galleys laid out before then point at
  // glyphs that are gone.
  bool atlas_restarted = false;
  struct CacheEntry {
    LayoutRequest request;
    float pixels_per_point;
    std::shared_ptr<const Galley> galley;
    bool used;
  };
  std::unordered_map<std::size_t, std::vector<CacheEntry>> cache;

  LoadedFace* face(const std::string& name);
  std::vector<LoadedFace*> family_faces(const FontFamily& family);
  // The first face of the family that shows `cp`; then the hook's face; then the family's first.
  LoadedFace* pick_face(const FontFamily& family, char32_t cp);
  // Draws the glyph into the atlas when it is not there yet; none when it has no bitmap.
  std::optional<AtlasGlyph> glyph(LoadedFace& face, std::uint32_t glyph_id, float size_px,
                                  const TextFormat& format);
};

// Lays the request out with the faces and the atlas of `fonts`.
Galley lay_out_text(Fonts::Impl& fonts, const LayoutRequest& request, float pixels_per_point);

}  // namespace tessaphon::gui
