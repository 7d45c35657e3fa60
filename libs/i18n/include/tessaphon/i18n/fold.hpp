#pragma once
// Folding text into a search form that ignores case, accents, marks and digit scripts, with the
// offsets that map a match back onto the source.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/i18n/text_scripts.hpp"

namespace tessaphon::i18n {

struct FoldedText {
  std::string text;
  // (offset in `text`, offset in the source) at the start of every chunk, then both lengths.
  std::vector<std::pair<std::size_t, std::size_t>> offsets;
  friend bool operator==(const FoldedText&, const FoldedText&) = default;
};

FoldedText fold_for_search(const FoldOptions& options, std::string_view text);

// Appends the folded form of one decomposed chunk to `out`.
void fold_chars(const FoldOptions& options, std::u32string_view chunk, std::string& out);

}  // namespace tessaphon::i18n
