#include <cmath>
#include <functional>


#include "fonts_impl.hpp"

namespace tessaphon::gui {

namespace {

std::size_t mix(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

std::size_t float_hash(float v) {
  return std::hash<float>{}(v);
}

std::size_t request_hash(const LayoutRequest& r, float ppp) {
  std::size_t h = std::hash<std::string>{}(r.text);
  h = mix(h, float_hash(ppp));
  h = mix(h, float_hash(r.wrap_width));
  h = mix(h, r.max_rows);
  h = mix(h, r.sections.size());
  for (const TextSection& s : r.sections) {
    h = mix(h, s.begin);
    h = mix(h, s.end);
    h = mix(h, float_hash(s.format.size));
  }
  return h;
}

std::size_t variations_hash(const std::vector<FontVariation>& variations) {
  std::size_t h = variations.size();
  for (const FontVariation& v : variations) {
    h = mix(h, static_cast<std::size_t>(v.tag[0]) << 24 | static_cast<std::size_t>(v.tag[1]) << 16 |
                   static_cast<std::size_t>(v.tag[2]) << 8 | static_cast<std::size_t>(v.tag[3]));
    h = mix(h, float_hash(v.value));
  }
  return h;
}

}  // namespace

LoadedFace* Fonts::Impl::face(const std::string& name) {
  const auto found = faces.find(name);
  return found == faces.end() ? nullptr : found->second.get();
}

std::vector<LoadedFace*> Fonts::Impl::family_faces(const FontFamily& family) {
  std::vector<LoadedFace*> out;
  const auto found = definitions.families.find(family);
  if (found == definitions.families.end()) return out;
  for (const std::string& name : found->second)
    if (LoadedFace* f = face(name)) out.push_back(f);
  return out;
}

LoadedFace* Fonts::Impl::pick_face(const FontFamily& family, char32_t cp) {
  const std::vector<LoadedFace*> chain = family_faces(family);
  for (LoadedFace* f : chain)
    if (f->covers(cp)) return f;
  if (hooks.tail_resolver) {
    if (auto name = hooks.tail_resolver(family, std::u32string_view(&cp, 1))) {
      if (LoadedFace* f = face(*name)) return f;
    }
  }
  if (!chain.empty()) return chain.front();
  // A family with no readable face borrows the proportional one.
  const std::vector<LoadedFace*> fallback = family_faces(FontFamily::proportional());
  return fallback.empty() ? nullptr : fallback.front();
}

std::optional<AtlasGlyph> Fonts::Impl::glyph(LoadedFace& f, std::uint32_t glyph_id,
                                             float size_px, const TextFormat& format) {
  const auto size64 = static_cast<std::int32_t>(std::lround(size_px * 64.0f));
  const GlyphKey key{&f,
                     glyph_id,
                     size64,
                     format.italic,
                     static_cast<std::int32_t>(std::lround(format.weight)),
                     variations_hash(format.variations)};
  if (const auto found = glyphs.find(key); found != glyphs.end()) return found->second;
  FT_Face ft = f.ft();
  if (size64 <= 0 || FT_Set_Char_Size(ft, 0, size64, 72, 72) != 0) return std::nullopt;
  f.set_ft_variations(format.variations, format.weight);
  // An upright face slants for italics.
  const bool slant = format.italic && (ft->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
  FT_Matrix shear{0x10000, slant ? 0x3800 : 0, 0, 0x10000};
  FT_Set_Transform(ft, &shear, nullptr);
  if (FT_Load_Glyph(ft, glyph_id, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    FT_Set_Transform(ft, nullptr, nullptr);
    return std::nullopt;
  }
  FT_Set_Transform(ft, nullptr, nullptr);
  const FT_Bitmap& bitmap = ft->glyph->bitmap;
  AtlasGlyph g;
  g.left = ft->glyph->bitmap_left;
  g.top = ft->glyph->bitmap_top;
  g.width = static_cast<int>(bitmap.width);
  g.height = static_cast<int>(bitmap.rows);
  if (g.width > 0 && g.height > 0) {
    auto at = atlas.allocate(bitmap.width, bitmap.rows);
    if (!at) {
      atlas.clear();
      glyphs.clear();
      cache.clear();
      atlas_restarted = true;
      at = atlas.allocate(bitmap.width, bitmap.rows);
      if (!at) return std::nullopt;
    }
    atlas.put(*at, bitmap);
    const float side = static_cast<float>(atlas.side());
    g.uv = {{static_cast<float>((*at)[0]) / side, static_cast<float>((*at)[1]) / side},
            {static_cast<float>((*at)[0] + bitmap.width) / side,
             static_cast<float>((*at)[1] + bitmap.rows) / side}};
  }
  glyphs.emplace(key, g);
  return g;
}

Fonts::Fonts(FontDefinitions definitions, FontHooks hooks) : impl_(std::make_unique<Impl>()) {
  impl_->definitions = std::move(definitions);
  impl_->hooks = std::move(hooks);
  for (const auto& [name, data] : impl_->definitions.font_data) {
    auto loaded = LoadedFace::open(impl_->ft.library, name, data);
    if (loaded) impl_->faces.emplace(name, std::move(*loaded));
  }
}

Fonts::~Fonts() = default;

const FontDefinitions& Fonts::definitions() const {
  return impl_->definitions;
}

std::shared_ptr<const Galley> Fonts::layout(const LayoutRequest& request, float pixels_per_point) {
  std::lock_guard lock(mutex_);
  const std::size_t h = request_hash(request, pixels_per_point);
  auto& bucket = impl_->cache[h];
  for (Impl::CacheEntry& e : bucket) {
    if (e.pixels_per_point == pixels_per_point && e.request == request) {
      e.used = true;
      return e.galley;
    }
  }
  impl_->atlas_restarted = false;
  auto galley = std::make_shared<const Galley>(lay_out_text(*impl_, request, pixels_per_point));
  if (impl_->atlas_restarted) {
    // The atlas started over while this text was drawn: its first glyphs point at nothing.
    impl_->atlas_restarted = false;
    galley = std::make_shared<const Galley>(lay_out_text(*impl_, request, pixels_per_point));
  }
  impl_->cache[h].push_back({request, pixels_per_point, galley, true});
  return galley;
}

std::shared_ptr<const Galley> Fonts::layout_uncached(const LayoutRequest& request,
                                                     float pixels_per_point) {
  std::lock_guard lock(mutex_);
  return std::make_shared<const Galley>(lay_out_text(*impl_, request, pixels_per_point));
}

std::optional<ImageDelta> Fonts::take_atlas_delta() {
  std::lock_guard lock(mutex_);
  return impl_->atlas.take_delta();
}

std::array<std::uint32_t, 2> Fonts::atlas_size() const {
  std::lock_guard lock(mutex_);
  return {impl_->atlas.side(), impl_->atlas.side()};
}

void Fonts::end_frame() {
  std::lock_guard lock(mutex_);
  for (auto it = impl_->cache.begin(); it != impl_->cache.end();) {
    auto& bucket = it->second;
    std::erase_if(bucket, [](const Impl::CacheEntry& e) { return !e.used; });
    for (auto& e : bucket) e.used = false;
    it = bucket.empty() ? impl_->cache.erase(it) : std::next(it);
  }
}

float Fonts::row_height(const TextFormat& format, float pixels_per_point) {
  std::lock_guard lock(mutex_);
  const Galley g = lay_out_text(*impl_, simple_request("", format), pixels_per_point);
  return g.rows.empty() ? 0.0f : g.rows.front().rect.height();
}

}  // namespace tessaphon::gui
