#pragma once
// Draws the toolkit's frames into the current OpenGL ES 3.0 context.
#include <expected>
#include <memory>
#include <string>

namespace tessaphon::platform_render {

// Components 0..1, premultiplied by alpha like everything the renderer draws.
struct ClearColor {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
  friend bool operator==(const ClearColor&, const ClearColor&) = default;
};

// Bound to the GL context that was current when it was created; use it only with that context
// current, on that thread, and drop it before the context goes.
class Renderer {
 public:
  // Fetches the entry points and checks that the context offers OpenGL ES 3.0 or later.
  static std::expected<Renderer, std::string> create();

  Renderer(Renderer&& other) noexcept;
  Renderer& operator=(Renderer&& other) noexcept;
  ~Renderer();

  // The context's version text, such as "OpenGL ES 3.2 Mesa 22.3.6".
  const std::string& version() const;

  // Starts a frame of `width` x `height` frame-buffer pixels filled with `color`.
  void begin_frame(int width, int height, ClearColor color);

 private:
  struct Gl;
  explicit Renderer(std::unique_ptr<Gl> gl);
  std::unique_ptr<Gl> gl_;
};

}  // namespace tessaphon::platform_render
