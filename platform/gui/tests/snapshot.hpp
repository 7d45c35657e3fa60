#pragma once
// Draws shapes through the real renderer into a window of SDL's offscreen driver and compares
// the frame with a committed PNG. TESSAPHON_UPDATE_SNAPSHOTS=1 rewrites the committed files.
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/gui/full_output.hpp"
#include "tessaphon/gui/rgba_image.hpp"
#include "tessaphon/gui/texture.hpp"

namespace tessaphon::gui::testing {

class OffscreenCanvas {
 public:
  // A canvas of `width` x `height` frame-buffer pixels; the error is the windowing layer's.
  static std::expected<std::unique_ptr<OffscreenCanvas>, std::string> create(int width,
                                                                             int height);
  ~OffscreenCanvas();

  // Uploads `textures`, clears to opaque `background`, draws the layers at `pixels_per_point`
  // and reads the frame back (straight RGBA).
  RgbaImage draw(std::span<const PaintedLayer> layers, float pixels_per_point,
                 const TexturesDelta& textures, Rgba background = {1.0f, 1.0f, 1.0f, 1.0f});
  std::vector<std::string> texture_errors() const { return errors_; }

 private:
  struct Parts;
  explicit OffscreenCanvas(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
  std::vector<std::string> errors_;
};

// Empty when `image` matches tests/data/snapshots/<name>.png: same size, and no channel of any
// pixel further than `tolerance` from the committed one. Otherwise what differs; the frame is
// written beside the test run as <name>.actual.png for a look.
std::string snapshot_mismatch(const RgbaImage& image, const std::string& name, int tolerance = 8);

}  // namespace tessaphon::gui::testing
