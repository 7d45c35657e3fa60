#include "tessaphon/theme/format.hpp"

#include <cmath>
#include <limits>

#include "json_text.hpp"

namespace tessaphon::theme {
namespace {

using nlohmann::json;
using K = ThemeProblemKind;

constexpr std::string_view kThemeSchema = "vantor-design-theme";

constexpr std::string_view kAString = "a string";
constexpr std::string_view kAnObject = "an object";
constexpr std::string_view kANumber = "a number";
constexpr std::string_view kANonNegativeInteger = "a non-negative integer";
constexpr std::string_view kListedName = "one of the listed names";
constexpr std::string_view kIconPack =
    "an icon pack id: 2 to 64 of a-z, 0-9, '.', '_' or '-', starting with a-z or 0-9";
constexpr std::string_view kLength = "a length: a number of 0 or more, or \"full\"";
constexpr std::string_view kEdge = "\"flat\" or {\"bevel\": {\"width\": n}} with n above 0";
constexpr std::string_view kKnob = "\"round\" or \"tab\"";
constexpr std::string_view kWells = "\"square\" or \"round\"";
constexpr std::string_view kGripMark = "\"ticks\", \"dots\" or \"bar\"";

constexpr ColorRole kOpaqueSurfaces[] = {
    ColorRole::SurfaceBackground, ColorRole::SurfaceCanvas, ColorRole::SurfaceCanvasPattern,
    ColorRole::SurfacePage,       ColorRole::SurfacePanel,  ColorRole::SurfaceChrome,
    ColorRole::SurfaceRaised,     ColorRole::SurfaceSunken, ColorRole::SurfaceKnob,
    ColorRole::SurfaceInverse};

const json* member(const json& object, std::string_view name) {
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

bool absent(const json* value) {
  return value == nullptr || value->is_null();
}

// Pushes a path segment for the life of a scope.
class Segment {
 public:
  Segment(ProblemCollector& collector, std::string_view name) : collector_(collector) {
    collector_.push(name);
  }
  ~Segment() { collector_.pop(); }
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;

 private:
  ProblemCollector& collector_;
};

struct ThemeReader {
  ProblemCollector& problems;
  ThemeVariants variants = ThemeVariants::Both;

  void record(K kind) { problems.record(problem(kind)); }
  void record(K kind, std::string_view expected) {
    problems.record(problem_expected(kind, expected));
  }

  std::optional<Rgba8> colour(const json& object, std::string_view name, bool required) {
    Segment segment(problems, name);
    const json* value = member(object, name);
    if (absent(value)) {
      if (required) record(K::Missing);
      return std::nullopt;
    }
    if (value->is_string()) {
      if (const auto parsed = parse_hex_color(value->get_ref<const std::string&>())) return parsed;
    }
    record(K::NotAColour);
    return std::nullopt;
  }

  // Nothing for absent or null; false when present but refused.
  const json* object_member(const json& object, std::string_view name, bool required, bool& ok) {
    const json* value = member(object, name);
    if (absent(value)) {
      if (required) {
        Segment segment(problems, name);
        record(K::Missing);
        ok = false;
      }
      return nullptr;
    }
    if (!value->is_object()) {
      Segment segment(problems, name);
      record(K::WrongType, kAnObject);
      ok = false;
      return nullptr;
    }
    return value;
  }

  std::optional<float> length_value(const json& value) {
    if (value.is_string() && value.get_ref<const std::string&>() == "full") return kFullLength;
    const auto number = number_value(value);
    if (number && std::isfinite(*number) && !(*number < 0.0)) return static_cast<float>(*number);
    record(K::NotAccepted, kLength);
    return std::nullopt;
  }

  std::optional<float> length(const json& object, std::string_view name, bool required) {
    Segment segment(problems, name);
    const json* value = member(object, name);
    if (absent(value)) {
      if (required) record(K::Missing);
      return std::nullopt;
    }
    return length_value(*value);
  }

  std::optional<float> number(const json& object, std::string_view name, float fallback) {
    Segment segment(problems, name);
    const json* value = member(object, name);
    if (absent(value)) return fallback;
    const auto number = number_value(*value);
    if (number && std::isfinite(*number)) return static_cast<float>(*number);
    record(K::NotAccepted, kANumber);
    return std::nullopt;
  }

  // Absent gives an empty optional with `ok` untouched.
  std::optional<float> ranged(const json& object, std::string_view name, float low, float high,
                              bool whole, bool& ok) {
    Segment segment(problems, name);
    const json* value = member(object, name);
    if (absent(value)) return std::nullopt;
    const auto number = number_value(*value);
    if (!number || !std::isfinite(*number) || (whole && std::trunc(*number) != *number)) {
      record(K::NotAccepted, kANumber);
      ok = false;
      return std::nullopt;
    }
    if (*number < static_cast<double>(low) || *number > static_cast<double>(high)) {
      ProblemDetail detail = problem(K::OutOfRange);
      detail.low = low;
      detail.high = high;
      problems.record(std::move(detail));
      ok = false;
      return std::nullopt;
    }
    return static_cast<float>(*number);
  }

  template <class Enum, std::size_t N>
  std::optional<Enum> named(const json& object, std::string_view name,
                            const std::pair<std::string_view, Enum> (&names)[N],
                            std::string_view expected, bool& ok) {
    Segment segment(problems, name);
    const json* value = member(object, name);
    if (absent(value)) return std::nullopt;
    if (value->is_string()) {
      for (const auto& [text, result] : names) {
        if (value->get_ref<const std::string&>() == text) return result;
      }
    }
    record(K::NotAccepted, expected);
    ok = false;
    return std::nullopt;
  }

  bool permitted(std::string_view map_name) const {
    if (map_name == "light") return variants != ThemeVariants::Dark;
    return variants != ThemeVariants::Light;
  }

  void walk_map(const json& parent, std::string_view name, bool seeds_permitted,
                VariantOverrides& out) {
    Segment segment(problems, name);
    const json* map = member(parent, name);
    if (absent(map)) return;
    if (!map->is_object()) {
      record(K::WrongType, kAnObject);
      return;
    }
    if (!permitted(name)) {
      if (!map->empty()) record(K::ModeLeftOut);
      return;
    }
    for (const auto& [key, value] : map->items()) {
      Segment key_segment(problems, key);
      if (key == "seeds") {
        if (!seeds_permitted) record(K::SeedsOutOfPlace);
        continue;
      }
      const ColorRole role = color_role_from_name(key);
      if (role == ColorRole::None) {
        record(K::UnknownToken);
        continue;
      }
      if (!value.is_string()) {
        record(K::NotAColour);
        continue;
      }
      const std::string& text = value.get_ref<const std::string&>();
      if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
        const std::string_view inner = std::string_view(text).substr(1, text.size() - 2);
        const ColorRole target = color_role_from_name(inner);
        if (target == ColorRole::None) {
          ProblemDetail detail = problem(K::ReferenceToNoRole);
          detail.text = std::string(inner);
          problems.record(std::move(detail));
        } else {
          out.references[role] = target;
        }
        continue;
      }
      const auto parsed = parse_hex_color(text);
      if (!parsed) {
        record(K::NotAColour);
        continue;
      }
      if (alpha_of(*parsed) < 255 &&
          std::ranges::find(kOpaqueSurfaces, role) != std::end(kOpaqueSurfaces)) {
        record(K::TranslucentSurface);
        continue;
      }
      out.colours[role] = *parsed;
    }
  }

  void walk_pair(const json& parent, bool seeds_permitted, VariantPair& out) {
    walk_map(parent, "light", seeds_permitted, out.light);
    walk_map(parent, "dark", seeds_permitted, out.dark);
  }

  SeedOverrides seed_overrides(const json& root, std::string_view map_name) {
    SeedOverrides out;
    const json* map = member(root, map_name);
    if (absent(map) || !map->is_object()) return out;
    const json* seeds = member(*map, "seeds");
    if (seeds == nullptr) return out;
    Segment map_segment(problems, map_name);
    Segment seeds_segment(problems, "seeds");
    if (seeds->is_null()) return out;
    if (!seeds->is_object()) {
      record(K::WrongType, kAnObject);
      return out;
    }
    if (!permitted(map_name)) {
      if (!seeds->empty()) record(K::ModeLeftOut);
      return out;
    }
    out.neutral = colour(*seeds, "neutral", false);
    out.accent = colour(*seeds, "accent", false);
    bool ok = true;
    if (const json* status = object_member(*seeds, "status", false, ok)) {
      Segment status_segment(problems, "status");
      out.good = colour(*status, "good", false);
      out.warn = colour(*status, "warn", false);
      out.bad = colour(*status, "bad", false);
      out.info = colour(*status, "info", false);
    }
    return out;
  }

  std::optional<ThemeSeeds> seeds(const json& root) {
    bool ok = true;
    const json* seeds = object_member(root, "seeds", true, ok);
    if (!seeds) return std::nullopt;
    Segment segment(problems, "seeds");
    const auto neutral = colour(*seeds, "neutral", true);
    const auto accent = colour(*seeds, "accent", true);
    const json* status = object_member(*seeds, "status", true, ok);
    std::optional<Rgba8> good, warn, bad, info;
    if (status) {
      Segment status_segment(problems, "status");
      good = colour(*status, "good", true);
      warn = colour(*status, "warn", true);
      bad = colour(*status, "bad", true);
      info = colour(*status, "info", true);
    }
    if (!neutral || !accent || !good || !warn || !bad || !info) return std::nullopt;
    return ThemeSeeds{*neutral, *accent, {*good, *warn, *bad, *info}};
  }

  std::optional<EdgeStyle> edge(const json& shape, bool& ok) {
    Segment segment(problems, "edge");
    const json* value = member(shape, "edge");
    if (absent(value)) return std::nullopt;
    if (value->is_string() && value->get_ref<const std::string&>() == "flat") return EdgeStyle{};
    if (value->is_object()) {
      const json* bevel = member(*value, "bevel");
      if (bevel && bevel->is_object()) {
        const json* width = member(*bevel, "width");
        const auto number = width ? number_value(*width) : std::nullopt;
        if (number && std::isfinite(*number) && *number > 0.0) {
          return EdgeStyle{true, static_cast<float>(*number)};
        }
      }
    }
    record(K::NotAccepted, kEdge);
    ok = false;
    return std::nullopt;
  }

  // Nothing when the section is absent; `ok` false when any member was refused.
  std::optional<ShapeOverrides> shape(const json& parent, bool& ok) {
    const json* section = object_member(parent, "shape", false, ok);
    if (!section) return std::nullopt;
    Segment segment(problems, "shape");
    const std::size_t before = problems.count();
    ShapeOverrides out;
    bool inner_ok = true;
    if (const json* radius = object_member(*section, "radius", false, inner_ok)) {
      Segment radius_segment(problems, "radius");
      const auto control = length(*radius, "control", true);
      const auto surface = length(*radius, "surface", true);
      const auto window = length(*radius, "window", true);
      const auto panel = length(*radius, "panel", true);
      const auto button = length(*radius, "button", true);
      const std::size_t before_pill = problems.count();
      const auto pill = length(*radius, "pill", false);
      const bool pill_ok = !problems.recorded_since(before_pill);
      if (control && surface && window && panel && button && pill_ok) {
        out.radius =
            RadiusLengths{*control, *surface, *window, *panel, *button, pill.value_or(kFullLength)};
      }
    }
    if (const json* offsets = object_member(*section, "radius_offset", false, inner_ok)) {
      Segment offset_segment(problems, "radius_offset");
      const auto control = number(*offsets, "control", 0.0f);
      const auto surface = number(*offsets, "surface", 0.0f);
      const auto window = number(*offsets, "window", 0.0f);
      if (control && surface && window)
        out.radius_offset = RadiusOffsets{*control, *surface, *window};
    }
    out.button_radius = length(*section, "button_radius", false);
    out.edge = edge(*section, inner_ok);
    static constexpr std::pair<std::string_view, KnobStyle> kKnobs[] = {{"round", KnobStyle::Round},
                                                                        {"tab", KnobStyle::Tab}};
    out.knob = named(*section, "knob", kKnobs, kKnob, inner_ok);
    static constexpr std::pair<std::string_view, WellStyle> kWellNames[] = {
        {"square", WellStyle::Square}, {"round", WellStyle::Round}};
    out.wells = named(*section, "wells", kWellNames, kWells, inner_ok);
    if (const json* grip = object_member(*section, "grip", false, inner_ok)) {
      Segment grip_segment(problems, "grip");
      static constexpr std::pair<std::string_view, GripMark> kMarks[] = {
          {"ticks", GripMark::Ticks}, {"dots", GripMark::Dots}, {"bar", GripMark::Bar}};
      GripStyle style;
      style.mark = named(*grip, "mark", kMarks, kGripMark, inner_ok);
      if (const auto count = ranged(*grip, "count", 1, 32, true, inner_ok)) {
        style.count = static_cast<std::uint16_t>(*count);
      }
      style.length = ranged(*grip, "length", 0.5f, 32, false, inner_ok);
      style.width = ranged(*grip, "width", 0.5f, 8, false, inner_ok);
      style.gap = ranged(*grip, "gap", 0.5f, 16, false, inner_ok);
      out.grip = style;
    }
    if (const json* locator = object_member(*section, "locator", false, inner_ok)) {
      Segment locator_segment(problems, "locator");
      LocatorStyle style;
      style.cell = ranged(*locator, "cell", 1, 32, false, inner_ok);
      style.square = ranged(*locator, "square", 1, 16, false, inner_ok);
      out.locator = style;
    }
    if (problems.recorded_since(before)) ok = false;
    return out;
  }

  void apps(const json& root, std::map<Identifier, AppOverrides>& out) {
    bool ok = true;
    const json* rows = object_member(root, "apps", false, ok);
    if (!rows) return;
    Segment segment(problems, "apps");
    for (const auto& [key, value] : rows->items()) {
      Segment row_segment(problems, key);
      const auto id = parse_identifier(key);
      if (!id) {
        record(K::BadAppId);
        continue;
      }
      if (!value.is_object()) {
        record(K::WrongType, kAnObject);
        continue;
      }
      if (member(value, "sizes") != nullptr) {
        Segment sizes_segment(problems, "sizes");
        record(K::UnknownToken);
        continue;
      }
      const std::size_t before = problems.count();
      AppOverrides row;
      walk_pair(value, false, row.overrides);
      bool row_ok = true;
      if (const json* contrast = object_member(value, "high_contrast", false, row_ok)) {
        Segment contrast_segment(problems, "high_contrast");
        walk_pair(*contrast, false, row.high_contrast);
      }
      row.shape = shape(value, row_ok);
      if (!problems.recorded_since(before)) out.emplace(*id, std::move(row));
    }
  }

  std::optional<DesignTheme> fields(const json& root) {
    DesignTheme theme;
    std::optional<Identifier> id;
    {
      Segment segment(problems, "id");
      const json* value = member(root, "id");
      if (value == nullptr) {
        record(K::Missing);
      } else if (!value->is_string()) {
        record(K::WrongType, kAString);
      } else if (auto parsed = parse_identifier(value->get_ref<const std::string&>())) {
        id = *parsed;
      } else {
        ProblemDetail detail = problem(K::BadIdentifier);
        detail.id = parsed.error();
        problems.record(std::move(detail));
      }
    }
    std::optional<std::string> name;
    {
      Segment segment(problems, "name");
      const json* value = member(root, "name");
      if (!absent(value)) {
        if (value->is_string()) {
          name = value->get<std::string>();
        } else {
          record(K::WrongType, kAString);
        }
      }
    }
    {
      Segment segment(problems, "version");
      const json* value = member(root, "version");
      if (!absent(value)) {
        if (value->is_number_unsigned() &&
            value->get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
          theme.version = static_cast<std::uint32_t>(value->get<std::uint64_t>());
        } else if (value->is_number_integer() && !value->is_number_unsigned() &&
                   value->get<std::int64_t>() >= 0 &&
                   value->get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
          theme.version = static_cast<std::uint32_t>(value->get<std::int64_t>());
        } else {
          record(K::NotAccepted, kANonNegativeInteger);
        }
      }
    }
    bool ok = true;
    static constexpr std::pair<std::string_view, ThemeVariants> kVariantNames[] = {
        {"both", ThemeVariants::Both},
        {"light", ThemeVariants::Light},
        {"dark", ThemeVariants::Dark}};
    theme.variants = string_choice(root, "variants", kVariantNames).value_or(ThemeVariants::Both);
    static constexpr std::pair<std::string_view, ContrastIntent> kIntents[] = {
        {"standard", ContrastIntent::Standard}, {"low", ContrastIntent::Low}};
    theme.contrast_intent =
        string_choice(root, "contrast_intent", kIntents).value_or(ContrastIntent::Standard);
    variants = theme.variants;
    {
      Segment segment(problems, "icon_pack");
      const json* value = member(root, "icon_pack");
      if (!absent(value)) {
        if (!value->is_string()) {
          record(K::WrongType, kAString);
        } else if (auto parsed = parse_identifier(value->get_ref<const std::string&>())) {
          theme.icon_pack = *parsed;
        } else {
          record(K::NotAccepted, kIconPack);
        }
      }
    }
    const auto seeds_read = seeds(root);
    theme.shape = shape(root, ok);
    walk_pair(root, true, theme.overrides);
    theme.seed_overrides[0] = seed_overrides(root, "light");
    theme.seed_overrides[1] = seed_overrides(root, "dark");
    if (const json* contrast = object_member(root, "high_contrast", false, ok)) {
      Segment segment(problems, "high_contrast");
      walk_pair(*contrast, false, theme.high_contrast);
    }
    apps(root, theme.apps);
    if (!id || !seeds_read || problems.count() > 0) return std::nullopt;
    theme.id = *id;
    theme.seeds = *seeds_read;
    theme.name = name ? *name : std::string(id->text());
    return theme;
  }

  // Absent, null or refused all give nothing; a refusal is recorded.
  template <class Enum, std::size_t N>
  std::optional<Enum> string_choice(const json& root, std::string_view name,
                                    const std::pair<std::string_view, Enum> (&names)[N]) {
    Segment segment(problems, name);
    const json* value = member(root, name);
    if (absent(value)) return std::nullopt;
    if (!value->is_string()) {
      record(K::WrongType, kAString);
      return std::nullopt;
    }
    for (const auto& [text, result] : names) {
      if (value->get_ref<const std::string&>() == text) return result;
    }
    record(K::NotAccepted, kListedName);
    return std::nullopt;
  }
};

}  // namespace

std::expected<DesignTheme, std::vector<ThemeProblem>> read_theme_text(std::string_view text) {
  auto opened = open_versioned_document(text, kThemeSchema);
  if (!opened) return std::unexpected(std::move(opened.error()));
  const json& root = *opened;

  ProblemCollector problems;
  ThemeReader reader{problems};
  auto theme = reader.fields(root);
  if (!theme) return std::unexpected(problems.take());
  auto validation = validate_theme(*theme);
  if (!validation.empty()) return std::unexpected(std::move(validation));
  return std::move(*theme);
}

}  // namespace tessaphon::theme
