#include <algorithm>
#include <array>
#include <vector>

#include "score_text.hpp"
#include "tessaphon/midi/score.hpp"

namespace tessaphon::midi {

namespace {

constexpr double kStaffEnd = 746;
constexpr double kStaffSpacing = 70;
constexpr double kFirstSystemTop = 110;
constexpr double kStep = 3.5;  // half the distance between two staff lines

bool is_dotted(std::uint32_t sixteenths) { return sixteenths == 3 || sixteenths == 6 || sixteenths == 12; }

struct Layout {
  std::size_t bars = 1;  // measures on one system
  double left = 82;      // where the measure slots begin
  double slot = 0;       // width of one measure slot
  double system_height = 110;
};

// A note's position in diatonic steps above the staff's bottom line.
int staff_position(int note, bool bass_clef) {
  return spell_pitch(note).step + 7 * (note / 12) + (bass_clef ? -25 : -37);
}

class SvgPage {
 public:
  SvgPage(std::span<const ScorePart> parts, const ScoreMeta& meta, std::size_t limit)
      : parts_(parts), meta_(meta), out_(limit) {
    layout_.bars = std::clamp<std::uint32_t>(meta.bars_per_system, 1, 16);
    layout_.left = meta.show_part_names ? 152 : 82;
    layout_.slot = (kStaffEnd - layout_.left) / static_cast<double>(layout_.bars);
    layout_.system_height = static_cast<double>(std::max<std::size_t>(parts.size(), 1)) * kStaffSpacing + 40;
  }

  std::expected<std::string, std::string> write() {
    std::size_t longest = 0;
    for (const ScorePart& part : parts_) longest = std::max(longest, part.measures.size());
    const std::size_t systems = std::max<std::size_t>((longest + layout_.bars - 1) / layout_.bars, 1);
    const auto height = static_cast<long long>(static_cast<double>(systems) * layout_.system_height + 158);

    out_.put("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"794\" height=\"", Int{height}, "\" viewBox=\"0 0 794 ",
             Int{height}, "\" font-family=\"serif\">\n");
    out_.put("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n");
    out_.put("<text x=\"397\" y=\"56\" font-size=\"24\" text-anchor=\"middle\">", escape_xml_text(meta_.title), "</text>\n");
    if (!meta_.composer.empty()) {
      out_.put("<text x=\"746\" y=\"84\" font-size=\"13\" text-anchor=\"end\">", escape_xml_text(meta_.composer), "</text>\n");
    }
    if (!out_.within_limit()) return std::unexpected(out_.too_large());

    for (std::size_t s = 0; s < systems; ++s) {
      const double system_top = kFirstSystemTop + static_cast<double>(s) * layout_.system_height;
      for (std::size_t k = 0; k < parts_.size(); ++k) {
        if (!staff(s, k, system_top + static_cast<double>(k) * kStaffSpacing)) return std::unexpected(out_.too_large());
      }
      const double x = layout_.left - 30;
      const double bottom = system_top + static_cast<double>(std::max<std::size_t>(parts_.size(), 1) - 1) * kStaffSpacing + 28;
      out_.put("<line x1=\"", Coord{x}, "\" y1=\"", Coord{system_top}, "\" x2=\"", Coord{x}, "\" y2=\"", Coord{bottom},
               "\" stroke=\"black\" stroke-width=\"1.5\"/>\n");
      if (!out_.within_limit()) return std::unexpected(out_.too_large());
    }
    out_.put("</svg>\n");
    if (!out_.within_limit()) return std::unexpected(out_.too_large());
    return std::move(out_).take();
  }

 private:
  // The staff of part `k` in system `s`, its top line at `y`; false once the text is too large.
  bool staff(std::size_t s, std::size_t k, double y) {
    const ScorePart& part = parts_[k];
    const double bottom = y + 28;
    const double left = layout_.left;
    if (s == 0 && meta_.show_part_names) {
      out_.put("<text x=\"48\" y=\"", Coord{y + 18}, "\" font-size=\"11\">", escape_xml_text(part.name), "</text>\n");
    }
    for (int line = 0; line < 5; ++line) {
      const double ly = y + 7 * line;
      out_.put("<line x1=\"", Coord{left - 30}, "\" y1=\"", Coord{ly}, "\" x2=\"", Fixed{kStaffEnd}, "\" y2=\"", Coord{ly},
               "\" stroke=\"black\" stroke-width=\"0.8\"/>\n");
    }
    if (part.bass_clef) {
      out_.put("<text x=\"", Coord{left - 29}, "\" y=\"", Coord{bottom - 7}, "\" font-size=\"26\">\U0001D122</text>\n");
    } else {
      out_.put("<text x=\"", Coord{left - 29}, "\" y=\"", Coord{bottom + 4.2}, "\" font-size=\"36\">\U0001D11E</text>\n");
    }
    for (std::size_t m = 0; m < layout_.bars; ++m) {
      const double slot_start = left + static_cast<double>(m) * layout_.slot;
      const double bar_x = left + static_cast<double>(m + 1) * layout_.slot;
      out_.put("<line x1=\"", Coord{bar_x}, "\" y1=\"", Coord{y}, "\" x2=\"", Coord{bar_x}, "\" y2=\"", Coord{y + 28},
               "\" stroke=\"black\" stroke-width=\"1\"/>\n");
      const std::size_t index = s * layout_.bars + m;
      if (index >= part.measures.size()) continue;
      if (k == 0) {
        out_.put("<text x=\"", Coord{slot_start + 2}, "\" y=\"", Coord{y - 8}, "\" font-size=\"9\">",
                 Int{static_cast<long long>(index + 1)}, "</text>\n");
      }
      measure(part.measures[index], slot_start, y, part.bass_clef);
      if (!out_.within_limit()) return false;
    }
    return out_.within_limit();
  }

  void measure(const ScoreMeasure& m, double slot_start, double y, bool bass_clef) {
    std::uint64_t total = 0;
    for (const ScoreEvent& e : m.events) total += e.sixteenths;
    if (total == 0) total = 1;
    std::uint64_t before = 0;
    for (const ScoreEvent& e : m.events) {
      const double x = slot_start + 10 + static_cast<double>(before) * (layout_.slot - 16) / static_cast<double>(total);
      if (e.pitches.empty()) {
        rest(e.sixteenths, x, y);
      } else {
        chord(e, x, y + 28, bass_clef);
      }
      before += e.sixteenths;
    }
  }

  void chord(const ScoreEvent& e, double x, double bottom, bool bass_clef) {
    const auto note_y = [&](int p) { return bottom - p * kStep; };
    std::array<int, 16> positions{};
    const std::size_t count = std::min<std::size_t>(e.pitches.size(), positions.size());
    for (std::size_t i = 0; i < count; ++i) positions[i] = staff_position(e.pitches[i], bass_clef);
    const char* fill = e.sixteenths < 8 ? "black" : "white";
    for (std::size_t i = 0; i < count; ++i) {
      const int p = positions[i];
      const double ny = note_y(p);
      for (int q = -2; q >= p; q -= 2) ledger(x, note_y(q));
      for (int q = 10; q <= p; q += 2) ledger(x, note_y(q));
      out_.put("<ellipse cx=\"", Coord{x}, "\" cy=\"", Coord{ny}, "\" rx=\"4.6\" ry=\"3.3\" transform=\"rotate(-20 ", Coord{x},
               " ", Coord{ny}, ")\" fill=\"", fill, "\" stroke=\"black\" stroke-width=\"1.1\"/>\n");
      if (spell_pitch(e.pitches[i]).sharp) {
        out_.put("<text x=\"", Coord{x - 14}, "\" y=\"", Coord{ny + 4}, "\" font-size=\"12\">\u266F</text>\n");
      }
      if (is_dotted(e.sixteenths)) out_.put("<circle cx=\"", Coord{x + 8}, "\" cy=\"", Coord{ny - 1.5}, "\" r=\"1.3\"/>\n");
    }
    if (e.sixteenths != 16) {
      const auto [lo, hi] = std::minmax_element(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(count));
      const bool up = *lo + *hi < 8;
      const double sx = up ? x + 4.3 : x - 4.3;
      const double y1 = up ? note_y(*lo) : note_y(*hi);
      const double y2 = up ? note_y(*hi) - 24.5 : note_y(*lo) + 24.5;
      out_.put("<line x1=\"", Coord{sx}, "\" y1=\"", Coord{y1}, "\" x2=\"", Coord{sx}, "\" y2=\"", Coord{y2},
               "\" stroke=\"black\" stroke-width=\"1\"/>\n");
      const int flags = e.sixteenths == 1 ? 2 : (e.sixteenths <= 3 ? 1 : 0);
      const double c = up ? 9 : -9;
      for (int i = 0; i < flags; ++i) {
        const double fy = up ? y2 + 5 * i : y2 - 5 * i;
        out_.put("<path d=\"M", Coord{sx}, " ", Coord{fy}, " q 7 ", Fixed{c / 2}, " 5 ", Fixed{c},
                 "\" fill=\"none\" stroke=\"black\" stroke-width=\"1.4\"/>\n");
      }
    }
    for (const std::uint8_t tied : e.tie_start) {
      const int d = e.pitches.front() < tied ? -1 : 1;
      const double ty = note_y(staff_position(tied, bass_clef)) + 6 * d;
      out_.put("<path d=\"M", Coord{x + 3}, " ", Coord{ty}, " q 8 ", Fixed{5.0 * d},
               " 16 0\" fill=\"none\" stroke=\"black\" stroke-width=\"0.9\"/>\n");
    }
  }

  void ledger(double x, double ly) {
    out_.put("<line x1=\"", Coord{x - 7}, "\" y1=\"", Coord{ly}, "\" x2=\"", Coord{x + 7}, "\" y2=\"", Coord{ly},
             "\" stroke=\"black\" stroke-width=\"0.8\"/>\n");
  }

  void rest(std::uint32_t sixteenths, double x, double y) {
    switch (sixteenths) {
      case 4:
      case 6:
        out_.put("<path d=\"M", Coord{x - 2}, " ", Coord{y + 5},
                 " l 4 5 l -4 4 l 4 5 q -6 -2 -2 5\" fill=\"none\" stroke=\"black\" stroke-width=\"1.8\"/>\n");
        break;
      case 8:
      case 12:  // sits on the middle line
        out_.put("<rect x=\"", Coord{x - 4.5}, "\" y=\"", Coord{y + 10.5}, "\" width=\"9\" height=\"3.5\"/>\n");
        break;
      case 16:  // hangs from the second line
        out_.put("<rect x=\"", Coord{x - 4.5}, "\" y=\"", Coord{y + 7}, "\" width=\"9\" height=\"3.5\"/>\n");
        break;
      default:
        out_.put("<circle cx=\"", Coord{x - 2}, "\" cy=\"", Coord{y + 11}, "\" r=\"2\"/>\n");
        out_.put("<line x1=\"", Coord{x + 2.5}, "\" y1=\"", Coord{y + 10}, "\" x2=\"", Coord{x - 1}, "\" y2=\"", Coord{y + 21},
                 "\" stroke=\"black\" stroke-width=\"1.2\"/>\n");
        if (sixteenths == 1) out_.put("<circle cx=\"", Coord{x - 3.5}, "\" cy=\"", Coord{y + 16}, "\" r=\"2\"/>\n");
        break;
    }
    if (is_dotted(sixteenths)) out_.put("<circle cx=\"", Coord{x + 7}, "\" cy=\"", Coord{y + 10.5}, "\" r=\"1.3\"/>\n");
  }

  std::span<const ScorePart> parts_;
  const ScoreMeta& meta_;
  ScoreText out_;
  Layout layout_;
};

}  // namespace

std::expected<std::string, std::string> export_score_svg(std::span<const ScorePart> parts, const ScoreMeta& meta,
                                                         std::size_t max_bytes) {
  if (auto fits = check_score_limits(parts, meta); !fits) return std::unexpected(fits.error());
  return SvgPage(parts, meta, std::min(max_bytes, kScoreMaxBytes)).write();
}

}  // namespace tessaphon::midi
