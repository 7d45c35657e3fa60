#include <fribidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "fonts_impl.hpp"
#include "tessaphon/base/utf8.hpp"

namespace tessaphon::gui {

LayoutRequest simple_request(std::string text, TextFormat format, float wrap_width) {
  LayoutRequest r;
  r.sections.push_back({0, static_cast<std::uint32_t>(text.size()), std::move(format)});
  r.text = std::move(text);
  r.wrap_width = wrap_width;
  return r;
}

namespace {

const TextFormat kDefaultFormat{};

struct Char {
  char32_t cp;
  std::uint32_t byte;
  std::uint32_t section;  // index into the request's sections, or npos for the default
  LoadedFace* face;
  FriBidiLevel level;
};

// A glyph in logical order.
struct LogicalGlyph {
  std::uint32_t glyph_id = 0;
  std::uint32_t cluster = 0;
  LoadedFace* face = nullptr;
  std::uint32_t section = 0;
  FriBidiLevel level = 0;
  float advance = 0;  // points
  float x_offset = 0;
  float y_offset = 0;  // up
  bool space = false;
};

constexpr std::uint32_t kNoSection = std::numeric_limits<std::uint32_t>::max();

struct Layouter {
  Fonts::Impl& fonts;
  const LayoutRequest& request;
  float ppp;
  Galley galley{};
  float y = 0;            // top of the next row
  std::uint32_t rows_done = 0;
  bool stop = false;

  const TextFormat& format_of(std::uint32_t section) const {
    if (section != kNoSection) return request.sections[section].format;
    return request.sections.empty() ? kDefaultFormat : request.sections.front().format;
  }

  std::uint32_t section_at(std::uint32_t byte) const {
    for (std::uint32_t i = 0; i < request.sections.size(); ++i) {
      const TextSection& s = request.sections[i];
      if (byte >= s.begin && byte < s.end) return i;
    }
    return request.sections.empty() ? kNoSection : 0;
  }

  float scale_of(const LoadedFace& face, const TextFormat& f) const {
    return f.size * face.tweak().scale / face.units_per_em();
  }

  float snap(float points) const {
    return request.round_to_pixels ? std::round(points * ppp) / ppp : points;
  }

  // Shapes chars [from, to) of one face, section and level.
  void shape_run(const std::vector<Char>& chars, std::size_t from, std::size_t to,
                 std::uint32_t text_end, std::vector<LogicalGlyph>& out) {
    const Char& first = chars[from];
    if (first.face == nullptr) return;
    const TextFormat& f = format_of(first.section);
    const std::uint32_t end = to < chars.size() ? chars[to].byte : text_end;
    const bool rtl = (first.level & 1) != 0;
    std::vector<ShapedGlyph> shaped =
        first.face->shape(request.text, first.byte, end, rtl, f.variations, f.weight);
    if (rtl) std::reverse(shaped.begin(), shaped.end());
    const float scale = scale_of(*first.face, f);
    for (const ShapedGlyph& g : shaped) {
      LogicalGlyph lg;
      lg.glyph_id = g.glyph_id;
      lg.cluster = g.cluster;
      lg.face = first.face;
      lg.section = first.section;
      lg.level = first.level;
      lg.advance = static_cast<float>(g.x_advance) * scale;
      lg.x_offset = static_cast<float>(g.x_offset) * scale;
      lg.y_offset = static_cast<float>(g.y_offset) * scale;
      out.push_back(lg);
    }
  }

  struct Metrics {
    float ascent = 0;
    float height = 0;
  };

  Metrics metrics(LoadedFace* face, const TextFormat& f) const {
    if (face == nullptr) return {f.size * 0.8f, f.size * 1.2f};
    const float s = scale_of(*face, f);
    const float ascent = face->ascender() * s;
    return {ascent, ascent - face->descender() * s + face->line_gap() * s};
  }

  float width_of(const std::vector<LogicalGlyph>& g, std::size_t from, std::size_t to,
                 bool trailing_space) const {
    while (!trailing_space && to > from && g[to - 1].space) --to;
    float w = 0;
    for (std::size_t i = from; i < to; ++i) w += g[i].advance;
    return w;
  }

  void paragraph(std::uint32_t begin, std::uint32_t end, bool last_paragraph,
                 bool ends_with_newline) {
    // Characters with their sections and faces.
    std::vector<Char> chars;
    std::vector<FriBidiChar> cps;
    for (std::size_t pos = begin; pos < end;) {
      const auto at = static_cast<std::uint32_t>(pos);
      const char32_t cp = base::decode_utf8(std::string_view(request.text).substr(0, end), pos);
      const std::uint32_t section = section_at(at);
      LoadedFace* face = nullptr;
      const auto category = u_charType(static_cast<UChar32>(cp));
      const bool mark = category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK;
      // A mark stays with its base's face when that face shows it.
      if (mark && !chars.empty() && chars.back().face != nullptr && chars.back().section == section &&
          chars.back().face->covers(cp)) {
        face = chars.back().face;
      } else {
        face = fonts.pick_face(format_of(section).family, cp);
      }
      chars.push_back({cp, at, section, face, 0});
      cps.push_back(static_cast<FriBidiChar>(cp));
    }
    // Levels.
    FriBidiParType base = request.direction == TextDirection::LeftToRight   ? FRIBIDI_PAR_LTR
                          : request.direction == TextDirection::RightToLeft ? FRIBIDI_PAR_RTL
                                                                            : FRIBIDI_PAR_ON;
    if (!cps.empty()) {
      std::vector<FriBidiCharType> types(cps.size());
      std::vector<FriBidiBracketType> brackets(cps.size());
      std::vector<FriBidiLevel> levels(cps.size());
      const auto n = static_cast<FriBidiStrIndex>(cps.size());
      fribidi_get_bidi_types(cps.data(), n, types.data());
      fribidi_get_bracket_types(cps.data(), n, types.data(), brackets.data());
      if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base,
                                              levels.data()) == 0) {
        std::fill(levels.begin(), levels.end(), FriBidiLevel{0});
        base = FRIBIDI_PAR_LTR;
      }
      for (std::size_t i = 0; i < chars.size(); ++i) chars[i].level = levels[i];
    } else if (base == FRIBIDI_PAR_ON) {
      base = FRIBIDI_PAR_LTR;
    }
    const bool rtl_paragraph = base == FRIBIDI_PAR_RTL;

    // Shaped glyphs in logical order, run by run.
    std::vector<LogicalGlyph> glyphs;
    for (std::size_t from = 0; from < chars.size();) {
      std::size_t to = from + 1;
      while (to < chars.size() && chars[to].face == chars[from].face &&
             chars[to].section == chars[from].section && chars[to].level == chars[from].level)
        ++to;
      shape_run(chars, from, to, end, glyphs);
      from = to;
    }
    // Which glyphs are spaces, and where rows may break.
    std::vector<bool> break_before(end - begin + 1, false);
    {
      std::size_t c = 0;
      for (LogicalGlyph& g : glyphs) {
        while (c + 1 < chars.size() && chars[c + 1].byte <= g.cluster) ++c;
        while (c > 0 && chars[c].byte > g.cluster) --c;
        if (!chars.empty()) g.space = base::is_unicode_whitespace(chars[c].cp);
      }
      UErrorCode status = U_ZERO_ERROR;
      UText* text = utext_openUTF8(nullptr, request.text.data() + begin,
                                   static_cast<int64_t>(end - begin), &status);
      UBreakIterator* it = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
      if (U_SUCCESS(status)) {
        ubrk_setUText(it, text, &status);
        for (std::int32_t p = ubrk_first(it); p != UBRK_DONE; p = ubrk_next(it))
          if (p > 0 && static_cast<std::uint32_t>(p) < end - begin) break_before[p] = true;
      }
      if (it != nullptr) ubrk_close(it);
      if (text != nullptr) utext_close(text);
    }
    const auto new_cluster = [&](std::size_t i) {
      return i == 0 || glyphs[i].cluster != glyphs[i - 1].cluster;
    };

    // Rows of glyphs [start, stop).
    const float width = request.wrap_width;
    std::vector<std::pair<std::size_t, std::size_t>> rows;
    for (std::size_t start = 0; start < glyphs.size();) {
      float x = 0;
      std::size_t row_end = glyphs.size();
      std::size_t last_break = 0;
      for (std::size_t i = start; i < glyphs.size(); ++i) {
        if (i > start && new_cluster(i) && break_before[glyphs[i].cluster - begin]) last_break = i;
        const float next = x + glyphs[i].advance;
        if (next > width + 1e-3f && !glyphs[i].space && i > start) {
          if (last_break > start) {
            row_end = last_break;
            break;
          }
          if (request.break_anywhere) {
            std::size_t j = i;
            while (j > start && !new_cluster(j)) --j;
            if (j > start) {
              row_end = j;
              break;
            }
          }
        }
        x = next;
      }
      rows.emplace_back(start, row_end);
      start = row_end;
    }
    if (rows.empty()) rows.emplace_back(0, 0);

    for (std::size_t r = 0; r < rows.size() && !stop; ++r) {
      const bool last_row_of_text = last_paragraph && r + 1 == rows.size();
      const bool limit_reached =
          request.max_rows != 0 && rows_done + 1 == request.max_rows && !last_row_of_text;
      std::vector<LogicalGlyph> row(glyphs.begin() + static_cast<std::ptrdiff_t>(rows[r].first),
                                    glyphs.begin() + static_cast<std::ptrdiff_t>(rows[r].second));
      const std::uint32_t text_begin =
          rows[r].first < glyphs.size() ? glyphs[rows[r].first].cluster : end;
      const std::uint32_t text_end =
          rows[r].second < glyphs.size() ? glyphs[rows[r].second].cluster : end;
      if (limit_reached) {
        galley.elided = true;
        stop = true;
        overflow(row, rows[r].first < glyphs.size() ? glyphs[rows[r].first].section : section_at(begin),
                 text_end, rtl_paragraph ? 1 : 0);
      }
      place_row(row, rtl_paragraph, text_begin, text_end,
                ends_with_newline && r + 1 == rows.size() && !limit_reached,
                section_at(begin));
      ++rows_done;
    }
  }

  // Ends the row with the overflow character, dropping clusters from its end until both fit.
  void overflow(std::vector<LogicalGlyph>& row, std::uint32_t section, std::uint32_t at,
                FriBidiLevel level) {
    if (!request.overflow_character) return;
    if (!row.empty()) section = row.back().section;
    const TextFormat& f = format_of(section);
    LoadedFace* face = fonts.pick_face(f.family, *request.overflow_character);
    if (face == nullptr) return;
    std::string mark;
    base::append_utf8(mark, *request.overflow_character);
    std::vector<ShapedGlyph> shaped = face->shape(mark, 0, mark.size(), false, f.variations, f.weight);
    float mark_width = 0;
    for (const ShapedGlyph& g : shaped) mark_width += static_cast<float>(g.x_advance) * scale_of(*face, f);
    while (!row.empty() && (row.back().space || width_of(row, 0, row.size(), true) + mark_width >
                                                    request.wrap_width + 1e-3f)) {
      const std::uint32_t cluster = row.back().cluster;
      while (!row.empty() && row.back().cluster == cluster) row.pop_back();
    }
    for (const ShapedGlyph& g : shaped) {
      LogicalGlyph lg;
      lg.glyph_id = g.glyph_id;
      lg.cluster = at;
      lg.face = face;
      lg.section = section;
      lg.level = level;
      lg.advance = static_cast<float>(g.x_advance) * scale_of(*face, f);
      row.push_back(lg);
    }
  }

  void place_row(std::vector<LogicalGlyph>& row, bool rtl_paragraph, std::uint32_t text_begin,
                 std::uint32_t text_end, bool ends_with_newline, std::uint32_t empty_section) {
    // Visual order: from the highest level down to the lowest odd one, reverse every run at or
    // above that level.
    std::vector<std::size_t> order(row.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    FriBidiLevel highest = 0;
    FriBidiLevel lowest_odd = 255;
    for (const LogicalGlyph& g : row) {
      highest = std::max(highest, g.level);
      if (g.level & 1) lowest_odd = std::min(lowest_odd, g.level);
    }
    for (int level = highest; level >= lowest_odd && level > 0; --level) {
      for (std::size_t i = 0; i < order.size();) {
        if (row[order[i]].level < level) {
          ++i;
          continue;
        }
        std::size_t j = i;
        while (j < order.size() && row[order[j]].level >= level) ++j;
        std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                     order.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
      }
    }
    // Row metrics.
    Metrics m{};
    if (row.empty()) {
      const TextFormat& f = format_of(empty_section);
      m = metrics(fonts.pick_face(f.family, U' '), f);
    }
    for (const LogicalGlyph& g : row) {
      const Metrics gm = metrics(g.face, format_of(g.section));
      m.ascent = std::max(m.ascent, gm.ascent);
      m.height = std::max(m.height, gm.height);
    }
    const float row_width = width_of(row, 0, row.size(), false);
    GalleyRow out;
    out.first_glyph = static_cast<std::uint32_t>(galley.glyphs.size());
    out.text_begin = text_begin;
    out.text_end = text_end;
    out.ends_with_newline = ends_with_newline;
    out.rect = {{0, y}, {row_width, y + m.height}};
    out.baseline = m.ascent;
    const float baseline = snap(y + m.ascent);
    float pen = 0;
    for (const std::size_t i : order) {
      const LogicalGlyph& g = row[i];
      const TextFormat& f = format_of(g.section);
      PlacedGlyph placed;
      placed.glyph_id = g.glyph_id;
      placed.cluster = g.cluster;
      placed.color = f.color;
      placed.advance = g.advance;
      const float tweak_y = g.face != nullptr
                                ? g.face->tweak().y_offset_factor * f.size + g.face->tweak().y_offset
                                : 0.0f;
      const float origin_x = snap(pen + g.x_offset);
      const float origin_y = baseline - g.y_offset + tweak_y;
      placed.rect = {{origin_x, origin_y}, {origin_x, origin_y}};
      if (g.face != nullptr) {
        const float size_px = f.size * g.face->tweak().scale * ppp;
        if (auto atlas = fonts.glyph(*g.face, g.glyph_id, size_px, f); atlas && atlas->width > 0) {
          const float x0 = origin_x + static_cast<float>(atlas->left) / ppp;
          const float y0 = snap(origin_y) - static_cast<float>(atlas->top) / ppp;
          placed.rect = {{x0, y0},
                         {x0 + static_cast<float>(atlas->width) / ppp,
                          y0 + static_cast<float>(atlas->height) / ppp}};
          placed.uv = atlas->uv;
        }
      }
      placed.pen_x = pen;
      galley.glyphs.push_back(placed);
      pen += g.advance;
    }
    out.end_glyph = static_cast<std::uint32_t>(galley.glyphs.size());
    out.rtl = rtl_paragraph;
    galley.rows.push_back(out);
    y += m.height;
    row_sections.push_back(std::vector<std::uint32_t>());
    for (const std::size_t i : order) row_sections.back().push_back(row[i].section);
  }

  // Glyph sections of each row in visual order, for the decoration lines.
  std::vector<std::vector<std::uint32_t>> row_sections{};

  void align_and_decorate() {
    float widest = 0;
    for (const GalleyRow& r : galley.rows) widest = std::max(widest, r.rect.width());
    const float box = std::isfinite(request.wrap_width) ? request.wrap_width : widest;
    for (std::size_t ri = 0; ri < galley.rows.size(); ++ri) {
      GalleyRow& r = galley.rows[ri];
      // Start is the paragraph's own start: the right edge of a right-to-left one.
      float factor = 0.5f;
      if (request.align == TextAlign::Start) factor = r.rtl ? 1.0f : 0.0f;
      if (request.align == TextAlign::End) factor = r.rtl ? 0.0f : 1.0f;
      const float shift = snap(std::max(box - r.rect.width(), 0.0f) * factor);
      r.rect.min.x += shift;
      r.rect.max.x += shift;
      for (std::uint32_t g = r.first_glyph; g < r.end_glyph; ++g) {
        PlacedGlyph& pg = galley.glyphs[g];
        pg.rect.min.x += shift;
        pg.rect.max.x += shift;
        pg.pen_x += shift;
      }
      // Underline and strike-through under each stretch of one section.
      const float baseline = snap(r.rect.min.y + r.baseline);
      for (std::uint32_t g = r.first_glyph; g < r.end_glyph;) {
        const std::uint32_t section = row_sections[ri][g - r.first_glyph];
        std::uint32_t h = g;
        while (h < r.end_glyph && row_sections[ri][h - r.first_glyph] == section) ++h;
        const TextFormat& f = format_of(section);
        const float from = galley.glyphs[g].pen_x;
        const float to = galley.glyphs[h - 1].pen_x + galley.glyphs[h - 1].advance;
        if (f.underline.visible()) {
          const float at = baseline + std::max(f.size * 0.12f, f.underline.width);
          galley.lines.push_back({{from, at}, {to, at}, f.underline.width, f.underline.color});
        }
        if (f.strikethrough.visible()) {
          const float at = baseline - f.size * 0.3f;
          galley.lines.push_back(
              {{from, at}, {to, at}, f.strikethrough.width, f.strikethrough.color});
        }
        g = h;
      }
    }
    constexpr float inf = std::numeric_limits<float>::infinity();
    Rect all{{inf, inf}, {-inf, -inf}};
    for (const GalleyRow& r : galley.rows) {
      all.min = {std::min(all.min.x, r.rect.min.x), std::min(all.min.y, r.rect.min.y)};
      all.max = {std::max(all.max.x, r.rect.max.x), std::max(all.max.y, r.rect.max.y)};
    }
    galley.rect = galley.rows.empty() ? Rect{} : all;
  }
};

}  // namespace

Galley lay_out_text(Fonts::Impl& fonts, const LayoutRequest& request, float pixels_per_point) {
  Layouter l{.fonts = fonts, .request = request, .ppp = std::max(pixels_per_point, 0.01f)};
  l.galley.text = request.text;
  l.galley.pixels_per_point = l.ppp;
  const std::string_view text = request.text;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t newline = text.find('\n', begin);
    const bool last = newline == std::string_view::npos;
    const std::size_t end = last ? text.size() : newline;
    l.paragraph(static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), last, !last);
    if (last || l.stop) break;
    begin = newline + 1;
  }
  l.align_and_decorate();
  return l.galley;
}

}  // namespace tessaphon::gui
