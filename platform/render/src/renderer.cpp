#include "tessaphon/platform_render/renderer.hpp"

#include <SDL.h>

#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <charconv>
#include <string_view>

namespace tessaphon::platform_render {

// The entry points in use; the mesh drawing adds its own here.
struct Renderer::Gl {
  PFNGLGETSTRINGPROC GetString = nullptr;
  PFNGLVIEWPORTPROC Viewport = nullptr;
  PFNGLDISABLEPROC Disable = nullptr;
  PFNGLCLEARCOLORPROC ClearColor = nullptr;
  PFNGLCLEARPROC Clear = nullptr;
  std::string version;
};

namespace {

template <typename Fn>
bool load(Fn& fn, const char* name, std::string& missing) {
  fn = reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
  if (fn == nullptr && missing.empty()) missing = name;
  return fn != nullptr;
}

// "OpenGL ES 3.2 Mesa …" gives 3; anything that is not an OpenGL ES version text gives 0.
int es_major_version(std::string_view text) {
  constexpr std::string_view prefix = "OpenGL ES ";
  if (!text.starts_with(prefix)) return 0;
  text.remove_prefix(prefix.size());
  int major = 0;
  std::from_chars(text.data(), text.data() + text.size(), major);
  return major;
}

}  // namespace

std::expected<Renderer, std::string> Renderer::create() {
  auto gl = std::make_unique<Gl>();
  std::string missing;
  load(gl->GetString, "glGetString", missing);
  load(gl->Viewport, "glViewport", missing);
  load(gl->Disable, "glDisable", missing);
  load(gl->ClearColor, "glClearColor", missing);
  load(gl->Clear, "glClear", missing);
  if (!missing.empty()) {
    return std::unexpected("the OpenGL ES function " + missing + " is not available");
  }
  const auto* text = reinterpret_cast<const char*>(gl->GetString(GL_VERSION));
  gl->version = text != nullptr ? text : "";
  if (es_major_version(gl->version) < 3) {
    return std::unexpected("OpenGL ES 3.0 is not available (the context reports \"" + gl->version +
                           "\")");
  }
  return Renderer(std::move(gl));
}

Renderer::Renderer(std::unique_ptr<Gl> gl) : gl_(std::move(gl)) {}
Renderer::Renderer(Renderer&& other) noexcept = default;
Renderer& Renderer::operator=(Renderer&& other) noexcept = default;
Renderer::~Renderer() = default;

const std::string& Renderer::version() const {
  return gl_->version;
}

void Renderer::begin_frame(int width, int height, ClearColor color) {
  gl_->Viewport(0, 0, width, height);
  gl_->Disable(GL_SCISSOR_TEST);
  gl_->ClearColor(color.r, color.g, color.b, color.a);
  gl_->Clear(GL_COLOR_BUFFER_BIT);
}

}  // namespace tessaphon::platform_render
