#pragma once
// Draws the toolkit's frames into the current OpenGL ES 3.0 context: clipped triangle meshes of
// premultiplied-alpha colours over textures the renderer keeps by id.
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaphon::platform_render {

// Components 0..1, premultiplied by alpha like everything the renderer draws.
struct ClearColor {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
  friend bool operator==(const ClearColor&, const ClearColor&) = default;
};

// Position in points, texture coordinate 0..1, premultiplied 8-bit RGBA that multiplies the
// texel. 20 bytes, the layout the vertex buffer holds.
struct Vertex {
  float x = 0.0f;
  float y = 0.0f;
  float u = 0.0f;
  float v = 0.0f;
  std::uint8_t rgba[4] = {0, 0, 0, 0};
};

// Triangles drawn through a scissor rectangle given in points (min x, min y, max x, max y).
struct DrawMesh {
  std::array<float, 4> clip{};
  std::uint64_t texture = 0;
  std::span<const Vertex> vertices;
  std::span<const std::uint32_t> indices;
};

enum class Filter : std::uint8_t { Nearest, Linear };
enum class Wrap : std::uint8_t { ClampToEdge, Repeat, MirroredRepeat };

// Premultiplied RGBA pixels, rows top to bottom. Without `pos` the texture is (re)made at this
// size; with it the pixels replace a rectangle of the existing texture.
struct TextureUpload {
  std::uint64_t id = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> pixels;
  std::optional<std::array<std::uint32_t, 2>> pos;
  Filter magnification = Filter::Linear;
  Filter minification = Filter::Linear;
  Wrap wrap = Wrap::ClampToEdge;
};

// Bound to the GL context that was current when it was created; use it only with that context
// current, on that thread, and drop it before the context goes. Windows that share the context's
// objects (one context for every window) share its textures.
class Renderer {
 public:
  // Fetches the entry points, checks that the context offers OpenGL ES 3.0 or later and builds
  // the shader program.
  static std::expected<Renderer, std::string> create();

  Renderer(Renderer&& other) noexcept;
  Renderer& operator=(Renderer&& other) noexcept;
  ~Renderer();

  // The context's version text, such as "OpenGL ES 3.2 Mesa 22.3.6".
  const std::string& version() const;
  // The largest texture side the context takes.
  std::uint32_t max_texture_side() const;

  // Starts a frame of `width` x `height` frame-buffer pixels filled with `color`.
  void begin_frame(int width, int height, ClearColor color);
  // Makes or updates a texture. Fails, drawing nothing, for a partial update of a texture that
  // does not exist or does not hold the rectangle, for pixels of the wrong length, and for a
  // side beyond `max_texture_side`.
  std::expected<void, std::string> set_texture(const TextureUpload& upload);
  void free_texture(std::uint64_t id);
  // Draws the meshes in order over the frame begun last, at `pixels_per_point`. A mesh of an
  // unknown texture is skipped.
  void paint(int width, int height, float pixels_per_point, std::span<const DrawMesh> meshes);
  // The frame buffer's pixels as premultiplied RGBA, rows top to bottom.
  std::vector<std::uint8_t> read_pixels(int width, int height);

  // The entry points and GL objects; only the renderer's source sees inside.
  struct Gl;

 private:
  explicit Renderer(std::unique_ptr<Gl> gl);
  std::unique_ptr<Gl> gl_;
};

}  // namespace tessaphon::platform_render
