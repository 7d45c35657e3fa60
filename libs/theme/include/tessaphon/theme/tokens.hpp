#pragma once
#include <array>
#include <cstdint>

#include "tessaphon/theme/color_tokens.hpp"

namespace tessaphon::theme {

// The complete design tokens of one UI context: what the UI framework draws with. Built by
// `resolve_theme`; a plain value the framework copies per context and reads every frame.

// Corner radii; 999 is the length "full".
struct RadiusSet {
  float sm = 0, control = 0, surface = 0, window = 0, panel = 0, button = 0, pill = 0;
  friend bool operator==(const RadiusSet&, const RadiusSet&) = default;
};

// Flat, or a bevel drawn with a light and a dark colour.
struct EdgeTokens {
  bool bevel = false;
  Rgba8 light = 0;
  Rgba8 dark = 0;
  float width = 0;
  friend bool operator==(const EdgeTokens&, const EdgeTokens&) = default;
};

enum class KnobStyle : std::uint8_t { Round = 0, Tab = 1 };
enum class WellStyle : std::uint8_t { Square = 0, Round = 1 };
enum class GripMark : std::uint8_t { Ticks = 0, Dots = 1, Bar = 2 };

struct GripTokens {
  GripMark mark = GripMark::Ticks;
  std::uint16_t count = 0;
  float length = 0, width = 0, gap = 0;
  friend bool operator==(const GripTokens&, const GripTokens&) = default;
};

struct LocatorTokens {
  float cell = 0, square = 0;
  friend bool operator==(const LocatorTokens&, const LocatorTokens&) = default;
};

struct ShapeTokens {
  RadiusSet radius;
  EdgeTokens edge;
  KnobStyle knob = KnobStyle::Round;
  WellStyle wells = WellStyle::Square;
  GripTokens grip;
  LocatorTokens locator;
  friend bool operator==(const ShapeTokens&, const ShapeTokens&) = default;
};

// One field per "base.space." size key, the key's dots written as underscores.
struct SpaceTokens {
  float gap_tight = 0, gap_inline = 0, gap_row = 0, gap_stack = 0, gap_item = 0, gap_section = 0;
  float gap_card_column = 0, gap_card_row = 0, pad_control = 0, pad_regular = 0, pad_dialog = 0,
        pad_roomy = 0;
  float pad_chip = 0, pad_segment = 0, inset_screen = 0, inset_page_side = 0, inset_page_margin = 0,
        inset_page_gap = 0;
  friend bool operator==(const SpaceTokens&, const SpaceTokens&) = default;
};

// One field per "base.size." size key, the key's dots written as underscores.
struct SizeTokens {
  float control_sm = 0, control_md = 0, button = 0, icon_sm = 0, icon_md = 0, icon_lg = 0;
  float icon_glyph_sm = 0, icon_glyph_md = 0, rail_width = 0, rail_button = 0, bar_title = 0,
        bar_tab = 0;
  float bar_tab_large = 0, bar_status = 0, bar_options = 0, bar_options_narrow = 0, bar_column = 0,
        panel_header = 0;
  float popup_min = 0, thumb_sm = 0, thumb_md = 0, thumb_lg = 0, thumb_card = 0,
        thumb_sample_sm = 0;
  float thumb_sample_md = 0, thumb_sample_lg = 0, handle_sm = 0, handle_md = 0, handle_ring = 0,
        hit_slop = 0;
  float hit_target = 0, hit_edge = 0, checker = 0, plot_width = 0, plot_height = 0,
        length_field_sm = 0;
  float length_field_md = 0, length_track = 0, length_short = 0, length_number_sm = 0,
        length_number_md = 0, row_text = 0;
  float row_menu = 0, groove = 0, ramp_bar = 0, ramp_groove = 0, pointer_tip_x = 0,
        pointer_tip_y = 0;
  float float_width = 0, float_height = 0, window_cascade = 0, pane_least = 0, dock_column = 0,
        dialog_least = 0;
  float dialog_wrap = 0, dialog_button = 0, dialog_side_button = 0, dialog_button_height = 0,
        page_column = 0, page_margin = 0;
  float page_action = 0, page_button = 0, page_button_side = 0, page_gap_title = 0,
        page_gap_lead = 0, page_gap_actions = 0;
  float page_gap_section = 0, page_gap_heading = 0, page_gap_link = 0, page_link = 0;
  friend bool operator==(const SizeTokens&, const SizeTokens&) = default;
};

struct StrokeTokens {
  float thin = 0, medium = 0, thick = 0, heavy = 0, focus = 0, dash = 0, dash_gap = 0, icon = 0;
  friend bool operator==(const StrokeTokens&, const StrokeTokens&) = default;
};

enum class FontRole : std::uint8_t { Ui = 0, UiSemibold = 1, Mono = 2 };

struct TypeStyle {
  float size = 0;
  float line_height = 0;
  FontRole font = FontRole::Ui;
  friend bool operator==(const TypeStyle&, const TypeStyle&) = default;
};

struct TypeTokens {
  TypeStyle caption, label, body, body_strong, title, heading, body_large, mono, display;
  friend bool operator==(const TypeTokens&, const TypeTokens&) = default;
};

struct Elevation {
  float offset_x = 0, offset_y = 0;
  float blur = 0, spread = 0, alpha = 0;
  friend bool operator==(const Elevation&, const Elevation&) = default;
};

struct ElevationTokens {
  Elevation popup, floating, knob;
  friend bool operator==(const ElevationTokens&, const ElevationTokens&) = default;
};

enum class Easing : std::uint8_t { Standard = 0, Enter = 1, Exit = 2 };

struct Motion {
  std::uint32_t millis = 0;
  Easing easing = Easing::Standard;
  friend bool operator==(const Motion&, const Motion&) = default;
};

struct MotionTokens {
  Motion hover, open, move, caret, outline;
  std::uint32_t slide = 0;
  bool reduced = false;
  friend bool operator==(const MotionTokens&, const MotionTokens&) = default;
};

struct Tokens {
  ColorTokens color;
  ShapeTokens shape;
  SpaceTokens space;
  SizeTokens size;
  StrokeTokens stroke;
  TypeTokens typography;
  ElevationTokens elevation;
  MotionTokens motion;
  friend bool operator==(const Tokens&, const Tokens&) = default;
};

}  // namespace tessaphon::theme
