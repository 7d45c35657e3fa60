#pragma once
// The installed fonts: faces opened once, text laid out into shared galleys, and the font atlas
// that holds every glyph drawn so far. One object per context, behind its own lock.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "tessaphon/gui/fonts/font_definitions.hpp"
#include "tessaphon/gui/galley.hpp"
#include "tessaphon/gui/text_layout.hpp"
#include "tessaphon/gui/texture.hpp"

namespace tessaphon::gui {

class Fonts {
 public:
  // Faces that cannot be read are left out of their families (their glyphs fall back).
  explicit Fonts(FontDefinitions definitions, FontHooks hooks = {});
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  ~Fonts();

  const FontDefinitions& definitions() const;

  // Lays the request out at `pixels_per_point`. Equal requests at one scale share one galley
  // until a frame passes in which nobody asked for it.
  std::shared_ptr<const Galley> layout(const LayoutRequest& request, float pixels_per_point);
  // The same without the cache.
  std::shared_ptr<const Galley> layout_uncached(const LayoutRequest& request,
                                                float pixels_per_point);
  // The glyphs drawn since the last call, as an update of the font atlas texture.
  std::optional<ImageDelta> take_atlas_delta();
  std::array<std::uint32_t, 2> atlas_size() const;
  // Drops the galleys no layout asked for since the previous call.
  void end_frame();
  // Line height of `format` at `pixels_per_point`, in points.
  float row_height(const TextFormat& format, float pixels_per_point);

  struct Impl;

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessaphon::gui
