#pragma once
// The toolkit's font definitions: faces by name, each with its shared bytes, and families as
// ordered lists of face names. Bytes are shared between every definitions value, never copied.
#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::gui {

struct FontTweak {
  float scale = 1.0f;
  float y_offset_factor = 0.0f;
  float y_offset = 0.0f;
  friend bool operator==(const FontTweak&, const FontTweak&) = default;
};

struct FontVariation {
  std::array<char, 4> tag{};
  float value = 0.0f;
  friend bool operator==(const FontVariation&, const FontVariation&) = default;
};

using FontBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct FontData {
  FontBytes bytes;
  std::uint32_t index = 0;  // face within a collection
  std::vector<FontVariation> variations;
  FontTweak tweak;
};

struct FontFamily {
  enum class Kind : std::uint8_t { Proportional, Monospace, Named };
  Kind kind = Kind::Proportional;
  std::string name;  // for named families; equal names are the same family
  static FontFamily proportional() { return {Kind::Proportional, {}}; }
  static FontFamily monospace() { return {Kind::Monospace, {}}; }
  static FontFamily named(std::string_view name) { return {Kind::Named, std::string(name)}; }
  friend auto operator<=>(const FontFamily&, const FontFamily&) = default;
};

struct FontDefinitions {
  std::map<std::string, std::shared_ptr<const FontData>> font_data;
  std::map<FontFamily, std::vector<std::string>> families;
};

// Adds one face under `name`, replacing a face of that name; families are left alone.
void add_font_face(FontDefinitions& definitions, std::string name,
                   std::shared_ptr<const FontData> data);

// The toolkit's name for its icon font.
inline constexpr std::string_view kToolkitIconFontName = "tessaphon-icons";

// Hooks a font user installs with its definitions. The tail resolver names a face for a cluster
// that no face of a family can show; nothing means the cluster is drawn as missing.
struct FontHooks {
  std::function<std::optional<std::string>(const FontFamily& family, std::u32string_view cluster)>
      tail_resolver;
};

}  // namespace tessaphon::gui
