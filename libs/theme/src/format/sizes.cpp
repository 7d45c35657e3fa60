#include "tessaphon/theme/sizes.hpp"

#include <cmath>
#include <set>

#include "../json_text.hpp"

namespace tessaphon::theme {
namespace {

using nlohmann::json;
using K = ThemeProblemKind;

constexpr std::string_view kSizesSchema = "vantor-design-sizes";
constexpr std::string_view kLengthExpected = "a length: a number of 0 or more, or \"full\"";
constexpr std::string_view kFontExpected = "\"ui\", \"ui_semibold\" or \"mono\"";
constexpr std::string_view kEdgeExpected = "\"flat\"";

std::vector<std::string> split_key(std::string_view key) {
  std::vector<std::string> path;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = key.find('.', start);
    path.emplace_back(
        key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return path;
    start = dot + 1;
  }
}

std::string joined(const std::vector<std::string>& path) {
  std::string text;
  for (const std::string& segment : path) {
    if (!text.empty()) text += '.';
    text += segment;
  }
  return text;
}

struct Ordering {
  std::string_view key;
  std::string_view other;
  bool at_most;
  std::string_view expected;
};

constexpr Ordering kOrderings[] = {
    {"base.size.control.sm", "base.size.control.md", true, "at most base.size.control.md"},
    {"base.size.length.field.sm", "base.size.length.field.md", true,
     "at most base.size.length.field.md"},
    {"base.size.length.number.sm", "base.size.length.number.md", true,
     "at most base.size.length.number.md"},
    {"base.size.icon.sm", "base.size.icon.md", true, "at most base.size.icon.md"},
    {"base.size.icon.md", "base.size.icon.lg", true, "at most base.size.icon.lg"},
    {"base.size.icon.glyph_sm", "base.size.icon.sm", true, "at most base.size.icon.sm"},
    {"base.size.icon.glyph_md", "base.size.icon.md", true, "at most base.size.icon.md"},
    {"base.stroke.thin", "base.stroke.medium", true, "at most base.stroke.medium"},
    {"base.stroke.medium", "base.stroke.thick", true, "at most base.stroke.thick"},
    {"base.stroke.thick", "base.stroke.heavy", true, "at most base.stroke.heavy"},
    {"base.size.thumb.sm", "base.size.thumb.md", true, "at most base.size.thumb.md"},
    {"base.size.thumb.md", "base.size.thumb.lg", true, "at most base.size.thumb.lg"},
    {"base.size.thumb.sample.sm", "base.size.thumb.sample.md", true,
     "at most base.size.thumb.sample.md"},
    {"base.size.thumb.sample.md", "base.size.thumb.sample.lg", true,
     "at most base.size.thumb.sample.lg"},
    {"base.size.row.text", "base.size.control.sm", true, "at most base.size.control.sm"},
    {"base.size.row.text", "base.typography.body.line_height", false,
     "at least base.typography.body.line_height"},
};

constexpr std::string_view kTypographyRoles[] = {
    "caption", "label", "body", "body_strong", "title", "heading", "body_large", "mono", "display"};

struct SizeReader {
  ProblemCollector& problems;
  std::array<SizeKey, kSizeKeyCount>& keys;
  std::vector<std::string> path;
  std::set<std::string_view> stored;

  const SizeKey* find_key(std::string_view dotted) const {
    for (const SizeKey& key : keys) {
      if (key.key == dotted) return &key;
    }
    return nullptr;
  }

  bool is_group(std::string_view dotted) const {
    for (const SizeKey& key : keys) {
      if (key.key.size() > dotted.size() && key.key.starts_with(dotted) &&
          key.key[dotted.size()] == '.') {
        return true;
      }
    }
    return false;
  }

  bool store(const SizeKey& key, const json& value) {
    switch (key.kind) {
      case SizeValueKind::Number:
        if (const auto number = number_value(value)) {
          *key.number = static_cast<float>(*number);
          return true;
        }
        problems.record(problem_expected(K::WrongType, "a number"));
        return false;
      case SizeValueKind::Length:
        if (const auto number = number_value(value)) {
          *key.number = static_cast<float>(*number);
          return true;
        }
        if (value.is_string() && value.get_ref<const std::string&>() == "full") {
          *key.number = kFullLength;
          return true;
        }
        problems.record(problem_expected(K::NotAccepted, kLengthExpected));
        return false;
      case SizeValueKind::Font: {
        if (!value.is_string()) {
          problems.record(problem_expected(K::WrongType, "a string"));
          return false;
        }
        const std::string& text = value.get_ref<const std::string&>();
        if (text == "ui")
          *key.font = FontRole::Ui;
        else if (text == "ui_semibold")
          *key.font = FontRole::UiSemibold;
        else if (text == "mono")
          *key.font = FontRole::Mono;
        else {
          problems.record(problem_expected(K::NotAccepted, kFontExpected));
          return false;
        }
        return true;
      }
      case SizeValueKind::Edge:
        if (value.is_string() && value.get_ref<const std::string&>() == "flat") {
          *key.edge = EdgeStyle{};
          return true;
        }
        problems.record(problem_expected(K::NotAccepted, kEdgeExpected));
        return false;
    }
    return false;
  }

  void walk(const json& object) {
    for (const auto& [name, value] : object.items()) {
      path.push_back(name);
      problems.push(name);
      const std::string dotted = joined(path);
      if (const SizeKey* key = find_key(dotted)) {
        if (store(*key, value)) stored.insert(key->key);
      } else if (is_group(dotted)) {
        if (value.is_object()) {
          walk(value);
        } else {
          problems.record(problem_expected(K::WrongType, "an object"));
        }
      } else {
        problems.record(problem(K::UnknownToken));
      }
      problems.pop();
      path.pop_back();
    }
  }
};

}  // namespace

std::array<SizeKey, kSizeKeyCount> size_key_list(SizeBase& base) {
  return {{
      {"base.size.control.sm", SizeValueKind::Number, &base.size.control_sm, nullptr, nullptr,
       16.0f, 48.0f},
      {"base.size.control.md", SizeValueKind::Number, &base.size.control_md, nullptr, nullptr,
       16.0f, 48.0f},
      {"base.size.button", SizeValueKind::Number, &base.size.button, nullptr, nullptr, 16.0f,
       48.0f},
      {"base.size.icon.sm", SizeValueKind::Number, &base.size.icon_sm, nullptr, nullptr, 10.0f,
       32.0f},
      {"base.size.icon.md", SizeValueKind::Number, &base.size.icon_md, nullptr, nullptr, 10.0f,
       32.0f},
      {"base.size.icon.lg", SizeValueKind::Number, &base.size.icon_lg, nullptr, nullptr, 10.0f,
       32.0f},
      {"base.size.icon.glyph_sm", SizeValueKind::Number, &base.size.icon_glyph_sm, nullptr, nullptr,
       8.0f, 32.0f},
      {"base.size.icon.glyph_md", SizeValueKind::Number, &base.size.icon_glyph_md, nullptr, nullptr,
       8.0f, 32.0f},
      {"base.size.rail.width", SizeValueKind::Number, &base.size.rail_width, nullptr, nullptr,
       24.0f, 96.0f},
      {"base.size.rail.button", SizeValueKind::Number, &base.size.rail_button, nullptr, nullptr,
       16.0f, 64.0f},
      {"base.size.bar.title", SizeValueKind::Number, &base.size.bar_title, nullptr, nullptr, 16.0f,
       80.0f},
      {"base.size.bar.tab", SizeValueKind::Number, &base.size.bar_tab, nullptr, nullptr, 16.0f,
       64.0f},
      {"base.size.bar.tab_large", SizeValueKind::Number, &base.size.bar_tab_large, nullptr, nullptr,
       16.0f, 80.0f},
      {"base.size.bar.status", SizeValueKind::Number, &base.size.bar_status, nullptr, nullptr,
       16.0f, 64.0f},
      {"base.size.bar.options", SizeValueKind::Number, &base.size.bar_options, nullptr, nullptr,
       16.0f, 80.0f},
      {"base.size.bar.options_narrow", SizeValueKind::Number, &base.size.bar_options_narrow,
       nullptr, nullptr, 16.0f, 80.0f},
      {"base.size.bar.column", SizeValueKind::Number, &base.size.bar_column, nullptr, nullptr, 8.0f,
       48.0f},
      {"base.size.panel_header", SizeValueKind::Number, &base.size.panel_header, nullptr, nullptr,
       16.0f, 64.0f},
      {"base.size.popup_min", SizeValueKind::Number, &base.size.popup_min, nullptr, nullptr, 64.0f,
       640.0f},
      {"base.size.thumb.sm", SizeValueKind::Number, &base.size.thumb_sm, nullptr, nullptr, 12.0f,
       96.0f},
      {"base.size.thumb.md", SizeValueKind::Number, &base.size.thumb_md, nullptr, nullptr, 12.0f,
       96.0f},
      {"base.size.thumb.lg", SizeValueKind::Number, &base.size.thumb_lg, nullptr, nullptr, 12.0f,
       96.0f},
      {"base.size.thumb.card", SizeValueKind::Number, &base.size.thumb_card, nullptr, nullptr,
       48.0f, 512.0f},
      {"base.size.thumb.sample.sm", SizeValueKind::Number, &base.size.thumb_sample_sm, nullptr,
       nullptr, 12.0f, 192.0f},
      {"base.size.thumb.sample.md", SizeValueKind::Number, &base.size.thumb_sample_md, nullptr,
       nullptr, 12.0f, 192.0f},
      {"base.size.thumb.sample.lg", SizeValueKind::Number, &base.size.thumb_sample_lg, nullptr,
       nullptr, 12.0f, 192.0f},
      {"base.size.handle.sm", SizeValueKind::Number, &base.size.handle_sm, nullptr, nullptr, 2.0f,
       32.0f},
      {"base.size.handle.md", SizeValueKind::Number, &base.size.handle_md, nullptr, nullptr, 2.0f,
       32.0f},
      {"base.size.handle.ring", SizeValueKind::Number, &base.size.handle_ring, nullptr, nullptr,
       2.0f, 64.0f},
      {"base.size.hit.slop", SizeValueKind::Number, &base.size.hit_slop, nullptr, nullptr, 0.0f,
       32.0f},
      {"base.size.hit.target", SizeValueKind::Number, &base.size.hit_target, nullptr, nullptr, 0.0f,
       32.0f},
      {"base.size.hit.edge", SizeValueKind::Number, &base.size.hit_edge, nullptr, nullptr, 0.0f,
       128.0f},
      {"base.size.checker", SizeValueKind::Number, &base.size.checker, nullptr, nullptr, 1.0f,
       32.0f},
      {"base.size.plot.width", SizeValueKind::Number, &base.size.plot_width, nullptr, nullptr,
       48.0f, 640.0f},
      {"base.size.plot.height", SizeValueKind::Number, &base.size.plot_height, nullptr, nullptr,
       32.0f, 480.0f},
      {"base.size.length.field.sm", SizeValueKind::Number, &base.size.length_field_sm, nullptr,
       nullptr, 64.0f, 1024.0f},
      {"base.size.length.field.md", SizeValueKind::Number, &base.size.length_field_md, nullptr,
       nullptr, 64.0f, 1024.0f},
      {"base.size.length.track", SizeValueKind::Number, &base.size.length_track, nullptr, nullptr,
       48.0f, 1024.0f},
      {"base.size.length.short", SizeValueKind::Number, &base.size.length_short, nullptr, nullptr,
       32.0f, 512.0f},
      {"base.size.length.number.sm", SizeValueKind::Number, &base.size.length_number_sm, nullptr,
       nullptr, 32.0f, 512.0f},
      {"base.size.length.number.md", SizeValueKind::Number, &base.size.length_number_md, nullptr,
       nullptr, 32.0f, 512.0f},
      {"base.size.row.text", SizeValueKind::Number, &base.size.row_text, nullptr, nullptr, 12.0f,
       48.0f},
      {"base.size.row.menu", SizeValueKind::Number, &base.size.row_menu, nullptr, nullptr, 16.0f,
       64.0f},
      {"base.size.groove", SizeValueKind::Number, &base.size.groove, nullptr, nullptr, 0.25f,
       16.0f},
      {"base.size.ramp.bar", SizeValueKind::Number, &base.size.ramp_bar, nullptr, nullptr, 1.0f,
       64.0f},
      {"base.size.ramp.groove", SizeValueKind::Number, &base.size.ramp_groove, nullptr, nullptr,
       0.25f, 32.0f},
      {"base.size.pointer_tip.x", SizeValueKind::Number, &base.size.pointer_tip_x, nullptr, nullptr,
       0.0f, 64.0f},
      {"base.size.pointer_tip.y", SizeValueKind::Number, &base.size.pointer_tip_y, nullptr, nullptr,
       0.0f, 64.0f},
      {"base.size.float.width", SizeValueKind::Number, &base.size.float_width, nullptr, nullptr,
       64.0f, 1024.0f},
      {"base.size.float.height", SizeValueKind::Number, &base.size.float_height, nullptr, nullptr,
       48.0f, 1024.0f},
      {"base.size.window.cascade", SizeValueKind::Number, &base.size.window_cascade, nullptr,
       nullptr, 8.0f, 96.0f},
      {"base.size.pane.least", SizeValueKind::Number, &base.size.pane_least, nullptr, nullptr,
       16.0f, 128.0f},
      {"base.size.dock.column", SizeValueKind::Number, &base.size.dock_column, nullptr, nullptr,
       120.0f, 640.0f},
      {"base.size.dialog.least", SizeValueKind::Number, &base.size.dialog_least, nullptr, nullptr,
       120.0f, 1024.0f},
      {"base.size.dialog.wrap", SizeValueKind::Number, &base.size.dialog_wrap, nullptr, nullptr,
       120.0f, 1024.0f},
      {"base.size.dialog.button", SizeValueKind::Number, &base.size.dialog_button, nullptr, nullptr,
       24.0f, 240.0f},
      {"base.size.dialog.side_button", SizeValueKind::Number, &base.size.dialog_side_button,
       nullptr, nullptr, 24.0f, 240.0f},
      {"base.size.dialog.button_height", SizeValueKind::Number, &base.size.dialog_button_height,
       nullptr, nullptr, 16.0f, 64.0f},
      {"base.size.page.column", SizeValueKind::Number, &base.size.page_column, nullptr, nullptr,
       240.0f, 2048.0f},
      {"base.size.page.margin", SizeValueKind::Number, &base.size.page_margin, nullptr, nullptr,
       0.0f, 240.0f},
      {"base.size.page.action", SizeValueKind::Number, &base.size.page_action, nullptr, nullptr,
       16.0f, 96.0f},
      {"base.size.page.button", SizeValueKind::Number, &base.size.page_button, nullptr, nullptr,
       16.0f, 96.0f},
      {"base.size.page.button_side", SizeValueKind::Number, &base.size.page_button_side, nullptr,
       nullptr, 0.0f, 64.0f},
      {"base.size.page.gap.title", SizeValueKind::Number, &base.size.page_gap_title, nullptr,
       nullptr, 0.0f, 64.0f},
      {"base.size.page.gap.lead", SizeValueKind::Number, &base.size.page_gap_lead, nullptr, nullptr,
       0.0f, 64.0f},
      {"base.size.page.gap.actions", SizeValueKind::Number, &base.size.page_gap_actions, nullptr,
       nullptr, 0.0f, 64.0f},
      {"base.size.page.gap.section", SizeValueKind::Number, &base.size.page_gap_section, nullptr,
       nullptr, 0.0f, 64.0f},
      {"base.size.page.gap.heading", SizeValueKind::Number, &base.size.page_gap_heading, nullptr,
       nullptr, 0.0f, 64.0f},
      {"base.size.page.gap.link", SizeValueKind::Number, &base.size.page_gap_link, nullptr, nullptr,
       0.0f, 64.0f},
      {"base.size.page.link", SizeValueKind::Number, &base.size.page_link, nullptr, nullptr, 0.0f,
       96.0f},
      {"base.space.gap.tight", SizeValueKind::Number, &base.space.gap_tight, nullptr, nullptr, 0.0f,
       32.0f},
      {"base.space.gap.inline", SizeValueKind::Number, &base.space.gap_inline, nullptr, nullptr,
       0.0f, 32.0f},
      {"base.space.gap.row", SizeValueKind::Number, &base.space.gap_row, nullptr, nullptr, 0.0f,
       32.0f},
      {"base.space.gap.stack", SizeValueKind::Number, &base.space.gap_stack, nullptr, nullptr, 0.0f,
       32.0f},
      {"base.space.gap.item", SizeValueKind::Number, &base.space.gap_item, nullptr, nullptr, 0.0f,
       32.0f},
      {"base.space.gap.section", SizeValueKind::Number, &base.space.gap_section, nullptr, nullptr,
       0.0f, 32.0f},
      {"base.space.gap.card_column", SizeValueKind::Number, &base.space.gap_card_column, nullptr,
       nullptr, 0.0f, 32.0f},
      {"base.space.gap.card_row", SizeValueKind::Number, &base.space.gap_card_row, nullptr, nullptr,
       0.0f, 32.0f},
      {"base.space.pad.control", SizeValueKind::Number, &base.space.pad_control, nullptr, nullptr,
       0.0f, 32.0f},
      {"base.space.pad.regular", SizeValueKind::Number, &base.space.pad_regular, nullptr, nullptr,
       0.0f, 32.0f},
      {"base.space.pad.dialog", SizeValueKind::Number, &base.space.pad_dialog, nullptr, nullptr,
       0.0f, 48.0f},
      {"base.space.pad.roomy", SizeValueKind::Number, &base.space.pad_roomy, nullptr, nullptr, 0.0f,
       32.0f},
      {"base.space.pad.chip", SizeValueKind::Number, &base.space.pad_chip, nullptr, nullptr, 0.0f,
       32.0f},
      {"base.space.pad.segment", SizeValueKind::Number, &base.space.pad_segment, nullptr, nullptr,
       0.0f, 32.0f},
      {"base.space.inset.screen", SizeValueKind::Number, &base.space.inset_screen, nullptr, nullptr,
       0.0f, 64.0f},
      {"base.space.inset.page_side", SizeValueKind::Number, &base.space.inset_page_side, nullptr,
       nullptr, 0.0f, 160.0f},
      {"base.space.inset.page_margin", SizeValueKind::Number, &base.space.inset_page_margin,
       nullptr, nullptr, 0.0f, 160.0f},
      {"base.space.inset.page_gap", SizeValueKind::Number, &base.space.inset_page_gap, nullptr,
       nullptr, 0.0f, 64.0f},
      {"base.radius.control", SizeValueKind::Length, &base.radius.control, nullptr, nullptr, 0.0f,
       64.0f},
      {"base.radius.surface", SizeValueKind::Length, &base.radius.surface, nullptr, nullptr, 0.0f,
       64.0f},
      {"base.radius.window", SizeValueKind::Length, &base.radius.window, nullptr, nullptr, 0.0f,
       64.0f},
      {"base.radius.panel", SizeValueKind::Length, &base.radius.panel, nullptr, nullptr, 0.0f,
       64.0f},
      {"base.radius.button", SizeValueKind::Length, &base.radius.button, nullptr, nullptr, 0.0f,
       64.0f},
      {"base.radius.pill", SizeValueKind::Length, &base.radius.pill, nullptr, nullptr, 0.0f, 64.0f},
      {"base.edge", SizeValueKind::Edge, nullptr, nullptr, &base.edge, 0.0f, 0.0f},
      {"base.stroke.thin", SizeValueKind::Number, &base.stroke.thin, nullptr, nullptr, 0.25f, 8.0f},
      {"base.stroke.medium", SizeValueKind::Number, &base.stroke.medium, nullptr, nullptr, 0.25f,
       8.0f},
      {"base.stroke.thick", SizeValueKind::Number, &base.stroke.thick, nullptr, nullptr, 0.25f,
       8.0f},
      {"base.stroke.heavy", SizeValueKind::Number, &base.stroke.heavy, nullptr, nullptr, 0.25f,
       8.0f},
      {"base.stroke.focus", SizeValueKind::Number, &base.stroke.focus, nullptr, nullptr, 0.25f,
       8.0f},
      {"base.stroke.dash", SizeValueKind::Number, &base.stroke.dash, nullptr, nullptr, 1.0f, 32.0f},
      {"base.stroke.dash_gap", SizeValueKind::Number, &base.stroke.dash_gap, nullptr, nullptr, 1.0f,
       32.0f},
      {"base.stroke.icon", SizeValueKind::Number, &base.stroke.icon, nullptr, nullptr, 0.02f, 0.2f},
      {"base.typography.caption.size", SizeValueKind::Number, &base.typography[0].size, nullptr,
       nullptr, 8.0f, 32.0f},
      {"base.typography.caption.line_height", SizeValueKind::Number,
       &base.typography[0].line_height, nullptr, nullptr, 8.0f, 48.0f},
      {"base.typography.caption.font", SizeValueKind::Font, nullptr, &base.typography[0].font,
       nullptr, 0.0f, 0.0f},
      {"base.typography.label.size", SizeValueKind::Number, &base.typography[1].size, nullptr,
       nullptr, 8.0f, 32.0f},
      {"base.typography.label.line_height", SizeValueKind::Number, &base.typography[1].line_height,
       nullptr, nullptr, 8.0f, 48.0f},
      {"base.typography.label.font", SizeValueKind::Font, nullptr, &base.typography[1].font,
       nullptr, 0.0f, 0.0f},
      {"base.typography.body.size", SizeValueKind::Number, &base.typography[2].size, nullptr,
       nullptr, 8.0f, 32.0f},
      {"base.typography.body.line_height", SizeValueKind::Number, &base.typography[2].line_height,
       nullptr, nullptr, 8.0f, 48.0f},
      {"base.typography.body.font", SizeValueKind::Font, nullptr, &base.typography[2].font, nullptr,
       0.0f, 0.0f},
      {"base.typography.body_strong.size", SizeValueKind::Number, &base.typography[3].size, nullptr,
       nullptr, 8.0f, 32.0f},
      {"base.typography.body_strong.line_height", SizeValueKind::Number,
       &base.typography[3].line_height, nullptr, nullptr, 8.0f, 48.0f},
      {"base.typography.body_strong.font", SizeValueKind::Font, nullptr, &base.typography[3].font,
       nullptr, 0.0f, 0.0f},
      {"base.typography.title.size", SizeValueKind::Number, &base.typography[4].size, nullptr,
       nullptr, 8.0f, 32.0f},
      {"base.typography.title.line_height", SizeValueKind::Number, &base.typography[4].line_height,
       nullptr, nullptr, 8.0f, 48.0f},
      {"base.typography.title.font", SizeValueKind::Font, nullptr, &base.typography[4].font,
       nullptr, 0.0f, 0.0f},
      {"base.typography.heading.size", SizeValueKind::Number, &base.typography[5].size, nullptr,
       nullptr, 8.0f, 32.0f},
      {"base.typography.heading.line_height", SizeValueKind::Number,
       &base.typography[5].line_height, nullptr, nullptr, 8.0f, 48.0f},
      {"base.typography.heading.font", SizeValueKind::Font, nullptr, &base.typography[5].font,
       nullptr, 0.0f, 0.0f},
      {"base.typography.body_large.size", SizeValueKind::Number, &base.typography[6].size, nullptr,
       nullptr, 8.0f, 32.0f},
      {"base.typography.body_large.line_height", SizeValueKind::Number,
       &base.typography[6].line_height, nullptr, nullptr, 8.0f, 48.0f},
      {"base.typography.body_large.font", SizeValueKind::Font, nullptr, &base.typography[6].font,
       nullptr, 0.0f, 0.0f},
      {"base.typography.mono.size", SizeValueKind::Number, &base.typography[7].size, nullptr,
       nullptr, 8.0f, 32.0f},
      {"base.typography.mono.line_height", SizeValueKind::Number, &base.typography[7].line_height,
       nullptr, nullptr, 8.0f, 48.0f},
      {"base.typography.mono.font", SizeValueKind::Font, nullptr, &base.typography[7].font, nullptr,
       0.0f, 0.0f},
      {"base.typography.display.size", SizeValueKind::Number, &base.typography[8].size, nullptr,
       nullptr, 16.0f, 64.0f},
      {"base.typography.display.line_height", SizeValueKind::Number,
       &base.typography[8].line_height, nullptr, nullptr, 16.0f, 80.0f},
      {"base.typography.display.font", SizeValueKind::Font, nullptr, &base.typography[8].font,
       nullptr, 0.0f, 0.0f},
  }};
}

std::vector<ThemeProblem> check_size_set(const SizeSet& set) {
  SizeBase base = set.base;
  const auto keys = size_key_list(base);
  ProblemCollector problems;
  for (const SizeKey& key : keys) {
    if (key.kind != SizeValueKind::Number && key.kind != SizeValueKind::Length) continue;
    const float value = *key.number;
    const bool in_range = value >= key.min && value <= key.max;
    const bool passes = key.kind == SizeValueKind::Length ? (value == kFullLength || in_range)
                                                          : (std::isfinite(value) && in_range);
    if (!passes) {
      ProblemDetail detail = problem(K::OutOfRange);
      detail.low = key.min;
      detail.high = key.max;
      problems.record_at(split_key(key.key), std::move(detail));
    }
  }
  if (problems.count() > 0) return problems.take();
  const auto value_of = [&keys](std::string_view name) {
    for (const SizeKey& key : keys) {
      if (key.key == name) return *key.number;
    }
    return 0.0f;
  };
  for (const Ordering& rule : kOrderings) {
    const float value = value_of(rule.key);
    const float other = value_of(rule.other);
    if (rule.at_most ? value > other : value < other) {
      problems.record_at(split_key(rule.key), problem_expected(K::OrderingBroken, rule.expected));
    }
  }
  const std::array<TypeStyle, 9>& roles = set.base.typography;
  for (std::size_t index = 0; index < roles.size(); ++index) {
    if (roles[index].line_height < roles[index].size) {
      const std::string key =
          "base.typography." + std::string(kTypographyRoles[index]) + ".line_height";
      problems.record_at(split_key(key),
                         problem_expected(K::OrderingBroken, "at least the role's size"));
    }
  }
  return problems.take();
}

std::expected<SizeSet, std::vector<ThemeProblem>> read_size_preset(std::string_view text) {
  auto opened = open_versioned_document(text, kSizesSchema);
  if (!opened) return std::unexpected(std::move(opened.error()));
  const json& root = *opened;

  ProblemCollector problems;
  SizeSet set;
  const auto id = root.find("id");
  problems.push("id");
  if (id == root.end()) {
    problems.record(problem(K::Missing));
  } else if (!id->is_string()) {
    problems.record(problem_expected(K::WrongType, "a string"));
  } else if (const auto bad = check_identifier(id->get_ref<const std::string&>())) {
    ProblemDetail detail = problem(K::BadIdentifier);
    detail.id = *bad;
    problems.record(std::move(detail));
  } else {
    set.id = id->get<std::string>();
  }
  problems.pop();
  std::optional<std::string> name;
  const auto name_member = root.find("name");
  if (name_member != root.end() && !name_member->is_null()) {
    if (name_member->is_string()) {
      name = name_member->get<std::string>();
    } else {
      problems.push("name");
      problems.record(problem_expected(K::WrongType, "a string"));
      problems.pop();
    }
  }
  auto keys = size_key_list(set.base);
  const auto base = root.find("base");
  problems.push("base");
  if (base == root.end() || base->is_null()) {
    problems.record(problem(K::Missing));
    problems.pop();
  } else if (!base->is_object()) {
    problems.record(problem_expected(K::WrongType, "an object"));
    problems.pop();
  } else {
    SizeReader reader{problems, keys, {"base"}, {}};
    reader.walk(*base);
    problems.pop();
    for (const SizeKey& key : keys) {
      if (!reader.stored.contains(key.key))
        problems.record_at(split_key(key.key), problem(K::Missing));
    }
  }
  if (problems.count() > 0) return std::unexpected(problems.take());
  set.name = name ? *name : set.id;
  auto checked = check_size_set(set);
  if (!checked.empty()) return std::unexpected(std::move(checked));
  return set;
}

}  // namespace tessaphon::theme
