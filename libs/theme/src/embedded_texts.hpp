#pragma once
#include <span>
#include <string_view>

namespace tessaphon::theme::embedded {

// The documents compiled into the library from data/.
std::span<const unsigned char> comfortable_sizes();
std::span<const unsigned char> compact_sizes();
std::span<const unsigned char> theme_orvella();
std::span<const unsigned char> theme_pro();
std::span<const unsigned char> theme_pro_light_gray();
std::span<const unsigned char> theme_graphite();
std::span<const unsigned char> theme_studio();
std::span<const unsigned char> theme_solarized_dark();
std::span<const unsigned char> theme_adwaita();
std::span<const unsigned char> theme_breeze();
std::span<const unsigned char> theme_classic();
std::span<const unsigned char> theme_soft();
std::span<const unsigned char> theme_kestrin_modern();
std::span<const unsigned char> theme_kestrin_modern_medium();

inline std::string_view as_text(std::span<const unsigned char> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace tessaphon::theme::embedded
