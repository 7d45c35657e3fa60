#pragma once
// Textures the renderer keeps: named RGBA images with their sampling options, the font atlas
// among them, and the per-frame changes the renderer applies before it draws.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaphon::gui {

// Texture 0 is the font atlas, whose texel (0, 0) is opaque white: untextured shapes use it.
struct TextureId {
  std::uint64_t value = 0;
  friend bool operator==(const TextureId&, const TextureId&) = default;
  friend auto operator<=>(const TextureId&, const TextureId&) = default;
};
inline constexpr TextureId kFontTexture{0};

enum class TextureFilter : std::uint8_t { Nearest, Linear };
enum class TextureWrap : std::uint8_t { ClampToEdge, Repeat, MirroredRepeat };

struct TextureOptions {
  TextureFilter magnification = TextureFilter::Linear;
  TextureFilter minification = TextureFilter::Linear;
  TextureWrap wrap = TextureWrap::ClampToEdge;
  friend bool operator==(const TextureOptions&, const TextureOptions&) = default;
};

// Premultiplied 8-bit RGBA, rows top to bottom, `width * height * 4` bytes.
struct ColorImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
  friend bool operator==(const ColorImage&, const ColorImage&) = default;
};

// Premultiplies straight-alpha RGBA pixels (as decoded from a file) for the renderer.
ColorImage premultiplied(std::uint32_t width, std::uint32_t height,
                         const std::vector<std::uint8_t>& straight_rgba);

// A whole new image, or, with `pos`, new pixels for the rectangle at `pos` of the image.
struct ImageDelta {
  std::shared_ptr<const ColorImage> image;
  TextureOptions options;
  std::optional<std::array<std::uint32_t, 2>> pos;
  friend bool operator==(const ImageDelta&, const ImageDelta&) = default;
};

// Set before the frame is drawn, freed after it: a texture freed in the frame that still draws
// it stays until the frame is done.
struct TexturesDelta {
  std::vector<std::pair<TextureId, ImageDelta>> set;
  std::vector<TextureId> free;
  bool empty() const { return set.empty() && free.empty(); }
  void append(TexturesDelta other);
  friend bool operator==(const TexturesDelta&, const TexturesDelta&) = default;
};

struct TextureMeta {
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  TextureOptions options;
  std::uint32_t retains = 1;
  friend bool operator==(const TextureMeta&, const TextureMeta&) = default;
};

// Shared by the context and every handle; every member takes the manager's own lock, never the
// context's.
class TextureManager {
 public:
  TextureManager();
  TextureId alloc(std::string name, ColorImage image, TextureOptions options);
  // Replaces the whole image, or the rectangle at `pos`; false when the texture is gone or the
  // rectangle leaves the image.
  bool set(TextureId id, ImageDelta delta);
  void retain(TextureId id);
  // Drops one retain; the last one frees the texture.
  void free(TextureId id);
  std::optional<TextureMeta> meta(TextureId id) const;
  std::size_t live_count() const;
  // What changed since the last call.
  TexturesDelta take_delta();

 private:
  mutable std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::map<TextureId, TextureMeta> metas_;
  TexturesDelta delta_;
};

// One retain of a texture: copies retain, destruction releases.
class TextureHandle {
 public:
  TextureHandle(std::shared_ptr<TextureManager> manager, TextureId id);
  TextureHandle(const TextureHandle& other);
  TextureHandle& operator=(const TextureHandle& other);
  TextureHandle(TextureHandle&& other) noexcept;
  TextureHandle& operator=(TextureHandle&& other) noexcept;
  ~TextureHandle();

  TextureId id() const { return id_; }
  // Replaces the texture's pixels (whole, or the rectangle at `pos`).
  bool set(ColorImage image, TextureOptions options);
  bool set_partial(std::array<std::uint32_t, 2> pos, ColorImage image, TextureOptions options);
  std::array<std::uint32_t, 2> size() const;

 private:
  void release();
  std::shared_ptr<TextureManager> manager_;
  TextureId id_;
};

}  // namespace tessaphon::gui
