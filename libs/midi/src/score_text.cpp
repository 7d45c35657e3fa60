#include "score_text.hpp"

#include <array>
#include <charconv>
#include <cstdio>

namespace tessaphon::midi {

void ScoreText::coordinate(double value) {
  // printf rounds the exact binary value, so only true halves such as 12.25 go to the even digit.
  char buffer[48];
  const int n = std::snprintf(buffer, sizeof buffer, "%.1f", value);
  text_.append(buffer, static_cast<std::size_t>(n));
}

void ScoreText::constant(double value) {
  char buffer[48];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  text_.append(buffer, end);
}

Spelling spell_pitch(int note) {
  constexpr std::array<Spelling, 12> kClasses = {{{0, false}, {0, true}, {1, false}, {1, true}, {2, false}, {3, false},
                                                  {3, true}, {4, false}, {4, true}, {5, false}, {5, true}, {6, false}}};
  return kClasses[static_cast<std::size_t>(note % 12)];
}

}  // namespace tessaphon::midi
