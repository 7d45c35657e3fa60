#include "platform_output_sdl.hpp"

#include <SDL.h>

#include <cmath>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::gui {

namespace {

SDL_SystemCursor system_cursor(CursorIcon icon) {
  switch (icon) {
    case CursorIcon::Text:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case CursorIcon::PointingHand:
      return SDL_SYSTEM_CURSOR_HAND;
    case CursorIcon::Crosshair:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case CursorIcon::Move:
    case CursorIcon::Grab:
    case CursorIcon::Grabbing:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case CursorIcon::NotAllowed:
      return SDL_SYSTEM_CURSOR_NO;
    case CursorIcon::Wait:
      return SDL_SYSTEM_CURSOR_WAIT;
    case CursorIcon::Progress:
      return SDL_SYSTEM_CURSOR_WAITARROW;
    case CursorIcon::ResizeHorizontal:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case CursorIcon::ResizeVertical:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case CursorIcon::ResizeNwSe:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    case CursorIcon::ResizeNeSw:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    case CursorIcon::Default:
    case CursorIcon::None:
      break;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

int to_px(float points, float ppp) {
  return static_cast<int>(base::round_to_i64(static_cast<double>(points) * ppp));
}

}  // namespace

SdlPlatformOutput::~SdlPlatformOutput() {
  for (auto& [icon, cursor] : system_cursors_) SDL_FreeCursor(cursor);
  if (image_cursor_ != nullptr) SDL_FreeCursor(image_cursor_);
}

void SdlPlatformOutput::show_pointer(const PlatformOutput& output) {
  if (output.pointer_image) {
    if (shown_image_ == output.pointer_image) return;
    const PointerImage& im = *output.pointer_image;
    if (im.width == 0 || im.height == 0 || im.rgba.size() != std::size_t{im.width} * im.height * 4)
      return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(im.rgba.data()), static_cast<int>(im.width),
        static_cast<int>(im.height), 32, static_cast<int>(im.width * 4), SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, static_cast<int>(std::min(im.hot_x, im.width - 1)),
                                               static_cast<int>(std::min(im.hot_y, im.height - 1)));
    SDL_FreeSurface(surface);
    if (cursor == nullptr) return;
    SDL_SetCursor(cursor);
    SDL_ShowCursor(SDL_ENABLE);
    if (image_cursor_ != nullptr) SDL_FreeCursor(image_cursor_);
    image_cursor_ = cursor;
    shown_image_ = im;
    shown_icon_.reset();
    return;
  }
  if (shown_icon_ == output.cursor_icon) return;
  shown_image_.reset();
  shown_icon_ = output.cursor_icon;
  if (output.cursor_icon == CursorIcon::None) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_Cursor*& cursor = system_cursors_[output.cursor_icon];
  if (cursor == nullptr) cursor = SDL_CreateSystemCursor(system_cursor(output.cursor_icon));
  if (cursor != nullptr) SDL_SetCursor(cursor);
  SDL_ShowCursor(SDL_ENABLE);
}

void SdlPlatformOutput::apply(const PlatformOutput& output, const std::optional<ImeRequest>& ime,
                              float pixels_per_point) {
  show_pointer(output);
  if (!output.copied_text.empty() && SDL_SetClipboardText(output.copied_text.c_str()) != 0)
    log::warn("tessaphon::gui", "the clipboard refused the copied text: {}", SDL_GetError());
  if (output.open_url) {
    if (!openable_url(*output.open_url)) {
      log::warn("tessaphon::gui", "not opening a link that is no web or mail address");
    } else if (SDL_OpenURL(output.open_url->c_str()) != 0) {
      log::warn("tessaphon::gui", "cannot open the link: {}", SDL_GetError());
    }
  }
  // The input method follows the widget that asks for it, beside its caret.
  if (ime && !text_input_) {
    SDL_StartTextInput();
    text_input_ = true;
  } else if (!ime && text_input_) {
    SDL_StopTextInput();
    text_input_ = false;
    ime_rect_.reset();
  }
  if (ime) {
    const Rect& r = ime->cursor_rect.min.x <= ime->cursor_rect.max.x ? ime->cursor_rect : ime->text_rect;
    if (r.min.x <= r.max.x && r != ime_rect_) {
      SDL_Rect px{to_px(r.min.x, pixels_per_point), to_px(r.min.y, pixels_per_point),
                  std::max(to_px(r.width(), pixels_per_point), 1),
                  std::max(to_px(r.height(), pixels_per_point), 1)};
      SDL_SetTextInputRect(&px);
      ime_rect_ = r;
    }
  }
}

}  // namespace tessaphon::gui
