#include "tessaphon/platform_render/renderer.hpp"

#include <SDL.h>

#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <map>
#include <string_view>

namespace tessaphon::platform_render {

static_assert(sizeof(Vertex) == 20 && offsetof(Vertex, u) == 8 && offsetof(Vertex, rgba) == 16);

namespace {

struct TextureInfo {
  GLuint name = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

}  // namespace

// The entry points in use and the objects made with them.
struct Renderer::Gl {
  PFNGLGETSTRINGPROC GetString = nullptr;
  PFNGLGETINTEGERVPROC GetIntegerv = nullptr;
  PFNGLVIEWPORTPROC Viewport = nullptr;
  PFNGLENABLEPROC Enable = nullptr;
  PFNGLDISABLEPROC Disable = nullptr;
  PFNGLCLEARCOLORPROC ClearColor = nullptr;
  PFNGLCLEARPROC Clear = nullptr;
  PFNGLSCISSORPROC Scissor = nullptr;
  PFNGLBLENDEQUATIONSEPARATEPROC BlendEquationSeparate = nullptr;
  PFNGLBLENDFUNCSEPARATEPROC BlendFuncSeparate = nullptr;
  PFNGLCREATESHADERPROC CreateShader = nullptr;
  PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
  PFNGLCOMPILESHADERPROC CompileShader = nullptr;
  PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
  PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog = nullptr;
  PFNGLDELETESHADERPROC DeleteShader = nullptr;
  PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
  PFNGLATTACHSHADERPROC AttachShader = nullptr;
  PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation = nullptr;
  PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
  PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
  PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog = nullptr;
  PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;
  PFNGLUSEPROGRAMPROC UseProgram = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation = nullptr;
  PFNGLUNIFORM2FPROC Uniform2f = nullptr;
  PFNGLUNIFORM1IPROC Uniform1i = nullptr;
  PFNGLGENVERTEXARRAYSPROC GenVertexArrays = nullptr;
  PFNGLBINDVERTEXARRAYPROC BindVertexArray = nullptr;
  PFNGLDELETEVERTEXARRAYSPROC DeleteVertexArrays = nullptr;
  PFNGLGENBUFFERSPROC GenBuffers = nullptr;
  PFNGLBINDBUFFERPROC BindBuffer = nullptr;
  PFNGLBUFFERDATAPROC BufferData = nullptr;
  PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
  PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray = nullptr;
  PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer = nullptr;
  PFNGLGENTEXTURESPROC GenTextures = nullptr;
  PFNGLBINDTEXTUREPROC BindTexture = nullptr;
  PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
  PFNGLTEXPARAMETERIPROC TexParameteri = nullptr;
  PFNGLTEXIMAGE2DPROC TexImage2D = nullptr;
  PFNGLTEXSUBIMAGE2DPROC TexSubImage2D = nullptr;
  PFNGLDELETETEXTURESPROC DeleteTextures = nullptr;
  PFNGLPIXELSTOREIPROC PixelStorei = nullptr;
  PFNGLDRAWELEMENTSPROC DrawElements = nullptr;
  PFNGLREADPIXELSPROC ReadPixels = nullptr;
  std::string version;
  GLint max_texture_side = 0;
  GLuint program = 0;
  GLint screen_size = -1;
  GLint sampler = -1;
  GLuint vao = 0;
  GLuint vbo = 0;
  GLuint ebo = 0;
  std::map<std::uint64_t, TextureInfo> textures;

  ~Gl() {
    if (DeleteTextures != nullptr) {
      for (auto& [id, t] : textures) DeleteTextures(1, &t.name);
    }
    if (vbo != 0) DeleteBuffers(1, &vbo);
    if (ebo != 0) DeleteBuffers(1, &ebo);
    if (vao != 0) DeleteVertexArrays(1, &vao);
    if (program != 0) DeleteProgram(program);
  }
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

constexpr const char* kVertexShader = R"(#version 300 es
uniform vec2 u_screen_size;
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
void main() {
  gl_Position = vec4(2.0 * a_pos.x / u_screen_size.x - 1.0, 1.0 - 2.0 * a_pos.y / u_screen_size.y,
                     0.0, 1.0);
  v_uv = a_uv;
  v_color = a_color;
}
)";

constexpr const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D u_sampler;
in vec2 v_uv;
in vec4 v_color;
out vec4 f_color;
void main() {
  f_color = v_color * texture(u_sampler, v_uv);
}
)";

std::expected<GLuint, std::string> compile(Renderer::Gl& gl, GLenum kind, const char* source) {
  const GLuint shader = gl.CreateShader(kind);
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  char log[512] = {};
  gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
  gl.DeleteShader(shader);
  return std::unexpected(std::string("the renderer's shader does not compile: ") + log);
}

std::expected<void, std::string> build_program(Renderer::Gl& gl) {
  auto vs = compile(gl, GL_VERTEX_SHADER, kVertexShader);
  if (!vs) return std::unexpected(vs.error());
  auto fs = compile(gl, GL_FRAGMENT_SHADER, kFragmentShader);
  if (!fs) {
    gl.DeleteShader(*vs);
    return std::unexpected(fs.error());
  }
  gl.program = gl.CreateProgram();
  gl.AttachShader(gl.program, *vs);
  gl.AttachShader(gl.program, *fs);
  gl.LinkProgram(gl.program);
  gl.DeleteShader(*vs);
  gl.DeleteShader(*fs);
  GLint ok = 0;
  gl.GetProgramiv(gl.program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[512] = {};
    gl.GetProgramInfoLog(gl.program, sizeof log, nullptr, log);
    return std::unexpected(std::string("the renderer's shaders do not link: ") + log);
  }
  gl.screen_size = gl.GetUniformLocation(gl.program, "u_screen_size");
  gl.sampler = gl.GetUniformLocation(gl.program, "u_sampler");
  gl.GenVertexArrays(1, &gl.vao);
  gl.GenBuffers(1, &gl.vbo);
  gl.GenBuffers(1, &gl.ebo);
  gl.BindVertexArray(gl.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, gl.vbo);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.ebo);
  gl.EnableVertexAttribArray(0);
  gl.EnableVertexAttribArray(1);
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                         reinterpret_cast<const void*>(offsetof(Vertex, x)));
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                         reinterpret_cast<const void*>(offsetof(Vertex, u)));
  gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                         reinterpret_cast<const void*>(offsetof(Vertex, rgba)));
  gl.BindVertexArray(0);
  return {};
}

GLint gl_filter(Filter f) {
  return f == Filter::Nearest ? GL_NEAREST : GL_LINEAR;
}

GLint gl_wrap(Wrap w) {
  switch (w) {
    case Wrap::Repeat:
      return GL_REPEAT;
    case Wrap::MirroredRepeat:
      return GL_MIRRORED_REPEAT;
    case Wrap::ClampToEdge:
      break;
  }
  return GL_CLAMP_TO_EDGE;
}

// Points to frame-buffer pixels, rounded to whole pixels and kept inside the frame.
std::array<GLint, 4> scissor_box(const std::array<float, 4>& clip, float ppp, int width,
                                 int height) {
  const auto px = [ppp](float v, int limit) {
    const double scaled = std::round(static_cast<double>(v) * ppp);
    return static_cast<GLint>(std::clamp(scaled, 0.0, static_cast<double>(limit)));
  };
  const GLint x0 = px(clip[0], width);
  const GLint y0 = px(clip[1], height);
  const GLint x1 = std::max(px(clip[2], width), x0);
  const GLint y1 = std::max(px(clip[3], height), y0);
  // GL counts rows from the bottom.
  return {x0, height - y1, x1 - x0, y1 - y0};
}

}  // namespace

std::expected<Renderer, std::string> Renderer::create() {
  auto gl = std::make_unique<Gl>();
  std::string missing;
  load(gl->GetString, "glGetString", missing);
  load(gl->GetIntegerv, "glGetIntegerv", missing);
  load(gl->Viewport, "glViewport", missing);
  load(gl->Enable, "glEnable", missing);
  load(gl->Disable, "glDisable", missing);
  load(gl->ClearColor, "glClearColor", missing);
  load(gl->Clear, "glClear", missing);
  load(gl->Scissor, "glScissor", missing);
  load(gl->BlendEquationSeparate, "glBlendEquationSeparate", missing);
  load(gl->BlendFuncSeparate, "glBlendFuncSeparate", missing);
  load(gl->CreateShader, "glCreateShader", missing);
  load(gl->ShaderSource, "glShaderSource", missing);
  load(gl->CompileShader, "glCompileShader", missing);
  load(gl->GetShaderiv, "glGetShaderiv", missing);
  load(gl->GetShaderInfoLog, "glGetShaderInfoLog", missing);
  load(gl->DeleteShader, "glDeleteShader", missing);
  load(gl->CreateProgram, "glCreateProgram", missing);
  load(gl->AttachShader, "glAttachShader", missing);
  load(gl->BindAttribLocation, "glBindAttribLocation", missing);
  load(gl->LinkProgram, "glLinkProgram", missing);
  load(gl->GetProgramiv, "glGetProgramiv", missing);
  load(gl->GetProgramInfoLog, "glGetProgramInfoLog", missing);
  load(gl->DeleteProgram, "glDeleteProgram", missing);
  load(gl->UseProgram, "glUseProgram", missing);
  load(gl->GetUniformLocation, "glGetUniformLocation", missing);
  load(gl->Uniform2f, "glUniform2f", missing);
  load(gl->Uniform1i, "glUniform1i", missing);
  load(gl->GenVertexArrays, "glGenVertexArrays", missing);
  load(gl->BindVertexArray, "glBindVertexArray", missing);
  load(gl->DeleteVertexArrays, "glDeleteVertexArrays", missing);
  load(gl->GenBuffers, "glGenBuffers", missing);
  load(gl->BindBuffer, "glBindBuffer", missing);
  load(gl->BufferData, "glBufferData", missing);
  load(gl->DeleteBuffers, "glDeleteBuffers", missing);
  load(gl->EnableVertexAttribArray, "glEnableVertexAttribArray", missing);
  load(gl->VertexAttribPointer, "glVertexAttribPointer", missing);
  load(gl->GenTextures, "glGenTextures", missing);
  load(gl->BindTexture, "glBindTexture", missing);
  load(gl->ActiveTexture, "glActiveTexture", missing);
  load(gl->TexParameteri, "glTexParameteri", missing);
  load(gl->TexImage2D, "glTexImage2D", missing);
  load(gl->TexSubImage2D, "glTexSubImage2D", missing);
  load(gl->DeleteTextures, "glDeleteTextures", missing);
  load(gl->PixelStorei, "glPixelStorei", missing);
  load(gl->DrawElements, "glDrawElements", missing);
  load(gl->ReadPixels, "glReadPixels", missing);
  if (!missing.empty()) {
    return std::unexpected("the OpenGL ES function " + missing + " is not available");
  }
  const auto* text = reinterpret_cast<const char*>(gl->GetString(GL_VERSION));
  gl->version = text != nullptr ? text : "";
  if (es_major_version(gl->version) < 3) {
    return std::unexpected("OpenGL ES 3.0 is not available (the context reports \"" + gl->version +
                           "\")");
  }
  gl->GetIntegerv(GL_MAX_TEXTURE_SIZE, &gl->max_texture_side);
  if (auto built = build_program(*gl); !built) return std::unexpected(built.error());
  return Renderer(std::move(gl));
}

Renderer::Renderer(std::unique_ptr<Gl> gl) : gl_(std::move(gl)) {}
Renderer::Renderer(Renderer&& other) noexcept = default;
Renderer& Renderer::operator=(Renderer&& other) noexcept = default;
Renderer::~Renderer() = default;

const std::string& Renderer::version() const {
  return gl_->version;
}

std::uint32_t Renderer::max_texture_side() const {
  return static_cast<std::uint32_t>(std::max(gl_->max_texture_side, 0));
}

void Renderer::begin_frame(int width, int height, ClearColor color) {
  gl_->Viewport(0, 0, width, height);
  gl_->Disable(GL_SCISSOR_TEST);
  gl_->ClearColor(color.r, color.g, color.b, color.a);
  gl_->Clear(GL_COLOR_BUFFER_BIT);
}

std::expected<void, std::string> Renderer::set_texture(const TextureUpload& up) {
  Gl& gl = *gl_;
  if (up.pixels.size() != std::size_t{up.width} * up.height * 4) {
    return std::unexpected("texture " + std::to_string(up.id) + ": " +
                           std::to_string(up.pixels.size()) + " bytes do not make " +
                           std::to_string(up.width) + " x " + std::to_string(up.height) +
                           " RGBA pixels");
  }
  const std::uint32_t limit = max_texture_side();
  auto found = gl.textures.find(up.id);
  if (up.pos) {
    if (found == gl.textures.end()) {
      return std::unexpected("texture " + std::to_string(up.id) +
                             " cannot be updated in part: it does not exist");
    }
    const std::uint64_t right = std::uint64_t{(*up.pos)[0]} + up.width;
    const std::uint64_t bottom = std::uint64_t{(*up.pos)[1]} + up.height;
    if (right > found->second.width || bottom > found->second.height) {
      return std::unexpected("texture " + std::to_string(up.id) +
                             ": the updated rectangle leaves the texture");
    }
  } else if (up.width == 0 || up.height == 0 || up.width > limit || up.height > limit) {
    return std::unexpected("texture " + std::to_string(up.id) + " of " +
                           std::to_string(up.width) + " x " + std::to_string(up.height) +
                           " pixels does not fit the renderer's limit of " +
                           std::to_string(limit));
  }
  if (found == gl.textures.end()) {
    TextureInfo info;
    gl.GenTextures(1, &info.name);
    found = gl.textures.emplace(up.id, info).first;
  }
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, found->second.name);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, gl_filter(up.magnification));
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, gl_filter(up.minification));
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, gl_wrap(up.wrap));
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, gl_wrap(up.wrap));
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (up.width == 0 || up.height == 0) return {};
  if (up.pos) {
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>((*up.pos)[0]),
                     static_cast<GLint>((*up.pos)[1]), static_cast<GLsizei>(up.width),
                     static_cast<GLsizei>(up.height), GL_RGBA, GL_UNSIGNED_BYTE, up.pixels.data());
  } else {
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(up.width),
                  static_cast<GLsizei>(up.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  up.pixels.data());
    found->second.width = up.width;
    found->second.height = up.height;
  }
  return {};
}

void Renderer::free_texture(std::uint64_t id) {
  auto found = gl_->textures.find(id);
  if (found == gl_->textures.end()) return;
  gl_->DeleteTextures(1, &found->second.name);
  gl_->textures.erase(found);
}

void Renderer::paint(int width, int height, float pixels_per_point,
                     std::span<const DrawMesh> meshes) {
  Gl& gl = *gl_;
  if (width <= 0 || height <= 0 || !(pixels_per_point > 0.0f)) return;
  gl.Viewport(0, 0, width, height);
  gl.Enable(GL_BLEND);
  gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
  // Premultiplied colours over the frame; the frame's alpha gathers coverage.
  gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_DEPTH_TEST);
  // Dithering would make equal frames differ by a step here and there.
  gl.Disable(GL_DITHER);
  gl.Enable(GL_SCISSOR_TEST);
  gl.UseProgram(gl.program);
  gl.Uniform2f(gl.screen_size, static_cast<float>(width) / pixels_per_point,
               static_cast<float>(height) / pixels_per_point);
  gl.Uniform1i(gl.sampler, 0);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindVertexArray(gl.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, gl.vbo);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.ebo);
  for (const DrawMesh& mesh : meshes) {
    if (mesh.indices.empty()) continue;
    auto texture = gl.textures.find(mesh.texture);
    if (texture == gl.textures.end()) continue;
    const auto box = scissor_box(mesh.clip, pixels_per_point, width, height);
    if (box[2] == 0 || box[3] == 0) continue;
    gl.Scissor(box[0], box[1], box[2], box[3]);
    gl.BindTexture(GL_TEXTURE_2D, texture->second.name);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size_bytes()),
                  mesh.vertices.data(), GL_STREAM_DRAW);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size_bytes()),
                  mesh.indices.data(), GL_STREAM_DRAW);
    gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT,
                    nullptr);
  }
  gl.BindVertexArray(0);
  gl.Disable(GL_SCISSOR_TEST);
}

std::vector<std::uint8_t> Renderer::read_pixels(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> bottom_up(row * static_cast<std::size_t>(height));
  gl_->PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl_->ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  std::vector<std::uint8_t> top_down(bottom_up.size());
  for (int y = 0; y < height; ++y) {
    std::copy_n(bottom_up.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                top_down.data() + static_cast<std::size_t>(y) * row);
  }
  return top_down;
}

}  // namespace tessaphon::platform_render
