#include "tessaphon/gui/texture.hpp"

#include <utility>

namespace tessaphon::gui {

ColorImage premultiplied(std::uint32_t width, std::uint32_t height,
                         const std::vector<std::uint8_t>& straight_rgba) {
  ColorImage out{width, height, straight_rgba};
  for (std::size_t i = 0; i + 3 < out.pixels.size(); i += 4) {
    const unsigned a = out.pixels[i + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      // Rounded, so that opaque pixels keep their values exactly.
      out.pixels[i + c] = static_cast<std::uint8_t>((out.pixels[i + c] * a + 127) / 255);
    }
  }
  return out;
}

void TexturesDelta::append(TexturesDelta other) {
  for (auto& entry : other.set) set.push_back(std::move(entry));
  free.insert(free.end(), other.free.begin(), other.free.end());
}

TextureManager::TextureManager() {
  // Until the fonts draw their atlas, it holds the one white texel that untextured shapes use.
  auto white = std::make_shared<ColorImage>(ColorImage{1, 1, {255, 255, 255, 255}});
  metas_.emplace(kFontTexture, TextureMeta{"font atlas", 1, 1, {}, 1});
  delta_.set.push_back({kFontTexture, ImageDelta{std::move(white), {}, std::nullopt}});
}

TextureId TextureManager::alloc(std::string name, ColorImage image, TextureOptions options) {
  std::lock_guard lock(mutex_);
  const TextureId id{next_id_++};
  metas_.emplace(id, TextureMeta{std::move(name), image.width, image.height, options, 1});
  delta_.set.push_back(
      {id, ImageDelta{std::make_shared<const ColorImage>(std::move(image)), options, std::nullopt}});
  return id;
}

bool TextureManager::set(TextureId id, ImageDelta delta) {
  if (!delta.image) return false;
  const ColorImage& image = *delta.image;
  if (image.pixels.size() != std::size_t{image.width} * image.height * 4) return false;
  std::lock_guard lock(mutex_);
  auto found = metas_.find(id);
  if (found == metas_.end()) return false;
  TextureMeta& meta = found->second;
  if (delta.pos) {
    const std::uint64_t right = std::uint64_t{(*delta.pos)[0]} + image.width;
    const std::uint64_t bottom = std::uint64_t{(*delta.pos)[1]} + image.height;
    if (right > meta.width || bottom > meta.height) return false;
  } else {
    meta.width = image.width;
    meta.height = image.height;
  }
  meta.options = delta.options;
  delta_.set.push_back({id, std::move(delta)});
  return true;
}

void TextureManager::retain(TextureId id) {
  std::lock_guard lock(mutex_);
  auto found = metas_.find(id);
  if (found != metas_.end()) ++found->second.retains;
}

void TextureManager::free(TextureId id) {
  std::lock_guard lock(mutex_);
  auto found = metas_.find(id);
  if (found == metas_.end()) return;
  if (--found->second.retains > 0) return;
  metas_.erase(found);
  delta_.free.push_back(id);
}

std::optional<TextureMeta> TextureManager::meta(TextureId id) const {
  std::lock_guard lock(mutex_);
  auto found = metas_.find(id);
  if (found == metas_.end()) return std::nullopt;
  return found->second;
}

std::size_t TextureManager::live_count() const {
  std::lock_guard lock(mutex_);
  return metas_.size();
}

TexturesDelta TextureManager::take_delta() {
  std::lock_guard lock(mutex_);
  return std::exchange(delta_, {});
}

TextureHandle::TextureHandle(std::shared_ptr<TextureManager> manager, TextureId id)
    : manager_(std::move(manager)), id_(id) {}

TextureHandle::TextureHandle(const TextureHandle& other) : manager_(other.manager_), id_(other.id_) {
  if (manager_) manager_->retain(id_);
}

TextureHandle& TextureHandle::operator=(const TextureHandle& other) {
  if (this == &other) return *this;
  if (other.manager_) other.manager_->retain(other.id_);
  release();
  manager_ = other.manager_;
  id_ = other.id_;
  return *this;
}

TextureHandle::TextureHandle(TextureHandle&& other) noexcept
    : manager_(std::move(other.manager_)), id_(other.id_) {}

TextureHandle& TextureHandle::operator=(TextureHandle&& other) noexcept {
  if (this == &other) return *this;
  release();
  manager_ = std::move(other.manager_);
  id_ = other.id_;
  return *this;
}

TextureHandle::~TextureHandle() {
  release();
}

void TextureHandle::release() {
  if (manager_) manager_->free(id_);
  manager_.reset();
}

bool TextureHandle::set(ColorImage image, TextureOptions options) {
  if (!manager_) return false;
  return manager_->set(id_, {std::make_shared<const ColorImage>(std::move(image)), options, {}});
}

bool TextureHandle::set_partial(std::array<std::uint32_t, 2> pos, ColorImage image,
                                TextureOptions options) {
  if (!manager_) return false;
  return manager_->set(id_, {std::make_shared<const ColorImage>(std::move(image)), options, pos});
}

std::array<std::uint32_t, 2> TextureHandle::size() const {
  if (!manager_) return {0, 0};
  const auto meta = manager_->meta(id_);
  return meta ? std::array<std::uint32_t, 2>{meta->width, meta->height}
              : std::array<std::uint32_t, 2>{0, 0};
}

}  // namespace tessaphon::gui
