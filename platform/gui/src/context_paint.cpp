#include <cstdlib>

#include "context_state.hpp"
#include "tessaphon/gui/context.hpp"

namespace tessaphon::gui {

ShapeIdx Context::paint_add(LayerId layer, Rect clip, Shape shape) {
  std::lock_guard lock(state_->mutex);
  return state_->current_viewport().graphics[layer].add(clip, std::move(shape));
}

bool Context::paint_set(LayerId layer, ShapeIdx idx, Rect clip, Shape shape) {
  std::lock_guard lock(state_->mutex);
  auto& graphics = state_->current_viewport().graphics;
  auto found = graphics.find(layer);
  return found != graphics.end() && found->second.set(idx, clip, std::move(shape));
}

void Context::paint_extend(LayerId layer, Rect clip, std::vector<Shape> shapes) {
  std::lock_guard lock(state_->mutex);
  state_->current_viewport().graphics[layer].extend(clip, std::move(shapes));
}

std::size_t Context::paint_count(LayerId layer) const {
  std::lock_guard lock(state_->mutex);
  const auto& graphics = state_->current_viewport().graphics;
  const auto found = graphics.find(layer);
  return found == graphics.end() ? 0 : found->second.size();
}

void Context::erase_painted(std::span<const PaintRange> ranges, std::uint64_t stamp) {
  std::lock_guard lock(state_->mutex);
  auto& graphics = state_->current_viewport().graphics;
  for (const PaintRange& range : ranges) {
    if (range.stamp != stamp || range.first == range.end) continue;
    auto found = graphics.find(range.layer);
    // A range of this pass that its own paint list does not hold is a fault of the caller's
    // bookkeeping, and erasing the wrong shapes would hide it.
    if (found == graphics.end() || !found->second.erase(range.first, range.end)) std::abort();
  }
}

void Context::set_layer_transform(LayerId layer, LayerTransform transform) {
  std::lock_guard lock(state_->mutex);
  if (transform == LayerTransform{}) {
    state_->layer_transforms.erase(layer);
  } else {
    state_->layer_transforms[layer] = transform;
  }
}

LayerTransform Context::layer_transform(LayerId layer) const {
  std::shared_lock lock(state_->mutex);
  const auto found = state_->layer_transforms.find(layer);
  return found == state_->layer_transforms.end() ? LayerTransform{} : found->second;
}

std::shared_ptr<TextureManager> Context::tex_manager() const {
  std::shared_lock lock(state_->mutex);
  return state_->textures;
}

TextureHandle Context::load_texture(std::string name, ColorImage image, TextureOptions options) {
  std::shared_ptr<TextureManager> manager = tex_manager();
  const TextureId id = manager->alloc(std::move(name), std::move(image), options);
  return TextureHandle(std::move(manager), id);
}

void Context::set_fonts(FontDefinitions definitions, FontHooks hooks) {
  std::lock_guard lock(state_->mutex);
  state_->pending_fonts.emplace(std::move(definitions), std::move(hooks));
}

std::shared_ptr<Fonts> Context::fonts() const {
  {
    std::shared_lock lock(state_->mutex);
    if (state_->fonts) return state_->fonts;
  }
  auto empty = std::make_shared<Fonts>(FontDefinitions{});
  std::lock_guard lock(state_->mutex);
  if (!state_->fonts) state_->fonts = std::move(empty);
  return state_->fonts;
}

std::shared_ptr<const Galley> Context::layout(const LayoutRequest& request) {
  // The fonts have their own lock; the context's is not held while text is laid out.
  return fonts()->layout(request, pixels_per_point());
}

void Context::set_cursor_icon(CursorIcon icon) {
  std::lock_guard lock(state_->mutex);
  state_->platform_output.cursor_icon = icon;
}

void Context::set_pointer_image(std::optional<PointerImage> image) {
  std::lock_guard lock(state_->mutex);
  state_->platform_output.pointer_image = std::move(image);
}

void Context::copy_text(std::string text) {
  std::lock_guard lock(state_->mutex);
  state_->platform_output.copied_text += text;
}

void Context::open_url(std::string url) {
  std::lock_guard lock(state_->mutex);
  state_->platform_output.open_url = std::move(url);
}

bool openable_url(std::string_view url) {
  std::string scheme;
  for (const char c : url) {
    if (c == ':') break;
    scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  if (scheme.size() == url.size()) return false;
  for (const char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

}  // namespace tessaphon::gui
