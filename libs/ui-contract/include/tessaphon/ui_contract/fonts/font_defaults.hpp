#pragma once
// The faces built into the program: Inter Regular and SemiBold, Hack and DejaVu Sans (in the
// "Ubuntu-Light" slot), each stored as a raw DEFLATE stream and decoded once per process.
#include <cstdint>
#include <span>
#include <vector>

#include "tessaphon/gui/fonts/font_definitions.hpp"

namespace tessaphon::ui_contract {

inline constexpr std::size_t kMaxBuiltinFontBytes = 16777216;

// The decoded bytes, or nothing (empty) when the stream is damaged or decodes to over 16 MiB.
std::vector<std::uint8_t> font_inflate_builtin(std::span<const unsigned char> stream);

// The definitions of the built-in faces: the proportional, monospace and "semibold" families.
gui::FontDefinitions fonts_builtin_families();

}  // namespace tessaphon::ui_contract
