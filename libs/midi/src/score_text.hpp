#pragma once
// The growing text of a score document, with the size checks both writers make at fixed points.
#include <cstddef>
#include <string>
#include <string_view>

namespace tessaphon::midi {

// Pieces of an element: a computed coordinate, a number from the layout's constants, an integer.
struct Coord {
  double value;
};
struct Fixed {
  double value;
};
struct Int {
  long long value;
};

class ScoreText {
 public:
  explicit ScoreText(std::size_t limit) : limit_(limit) {}

  void add(std::string_view piece) { text_ += piece; }
  // A computed coordinate: one digit after the point, an exact half going to the even digit.
  void coordinate(double value);
  // A number from the layout's constants: its shortest form, no point when whole.
  void constant(double value);
  void integer(long long value) { text_ += std::to_string(value); }

  // One element (or any run of pieces) appended in one step.
  template <class... Pieces>
  void put(const Pieces&... pieces) {
    (put_one(pieces), ...);
  }

  // False once the text has grown past the limit; the writer then gives up.
  bool within_limit() const { return text_.size() <= limit_; }
  std::string too_large() const { return "score too large: over " + std::to_string(limit_) + " bytes"; }
  std::string take() && { return std::move(text_); }

 private:
  void put_one(std::string_view piece) { add(piece); }
  void put_one(Coord c) { coordinate(c.value); }
  void put_one(Fixed f) { constant(f.value); }
  void put_one(Int i) { integer(i.value); }

  std::size_t limit_;
  std::string text_;
};

// The letter (0 C to 6 B) and whether the pitch class is spelled as a sharp.
struct Spelling {
  int step = 0;
  bool sharp = false;
};
Spelling spell_pitch(int note);

}  // namespace tessaphon::midi
