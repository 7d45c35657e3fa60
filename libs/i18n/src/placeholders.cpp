#include "tessaphon/i18n/placeholders.hpp"

#include <unicode/uchar.h>

#include <cstring>
#include <vector>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::i18n {
namespace {

constexpr char32_t kLriCp = 0x2066, kRliCp = 0x2067, kFsiCp = 0x2068, kPdiCp = 0x2069;
constexpr char32_t kLreCp = 0x202A, kRleCp = 0x202B, kPdfCp = 0x202C, kLroCp = 0x202D,
                   kRloCp = 0x202E;

bool is_isolate_opener(char32_t cp) { return cp == kLriCp || cp == kRliCp || cp == kFsiCp; }
bool is_embedding_opener(char32_t cp) {
  return cp == kLreCp || cp == kRleCp || cp == kLroCp || cp == kRloCp;
}

// Pure ASCII needs no decoding: a word at a time, then the tail.
bool has_non_ascii(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if (word & 0x8080808080808080ULL) return true;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return true;
  }
  return false;
}

struct Piece {
  std::string_view text;
  bool value;
};

}  // namespace

bool has_rtl_letters(std::string_view text) {
  if (!has_non_ascii(text)) return false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = base::decode_utf8(text, pos);
    if (cp < 0x80) continue;
    const auto direction = u_charDirection(static_cast<UChar32>(cp));
    if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC) return true;
  }
  return false;
}

bool is_isolated_run(std::string_view text) {
  std::size_t pos = 0;
  int depth = 0;
  bool first = true;
  while (pos < text.size()) {
    const char32_t cp = base::decode_utf8(text, pos);
    if (first && !is_isolate_opener(cp)) return false;
    first = false;
    if (is_isolate_opener(cp)) {
      ++depth;
    } else if (cp == kPdiCp && depth > 0) {
      if (depth == 1) return pos == text.size();
      --depth;
    }
  }
  return false;
}

bool has_bidi_controls(std::string_view text) {
  if (!has_non_ascii(text)) return false;
  if (is_isolated_run(text)) text = text.substr(3, text.size() - 6);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = base::decode_utf8(text, pos);
    if ((cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
        cp == 0x200F || cp == 0x061C)
      return true;
  }
  return false;
}

std::string bidi_isolate(IsolateOpener opener, std::string_view text) {
  std::string out;
  out.reserve(text.size() + 6);
  base::append_utf8(out, static_cast<char32_t>(opener));
  std::vector<bool> scopes;  // true for an isolate, false for an embedding
  std::size_t open_isolates = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = base::decode_utf8(text, pos);
    const std::string_view raw = text.substr(start, pos - start);
    if (is_embedding_opener(cp)) {
      scopes.push_back(false);
      out.append(raw);
    } else if (cp == kPdfCp) {
      if (!scopes.empty() && !scopes.back()) {
        scopes.pop_back();
        out.append(raw);
      }
    } else if (is_isolate_opener(cp)) {
      scopes.push_back(true);
      ++open_isolates;
      out.append(raw);
    } else if (cp == kPdiCp) {
      if (open_isolates == 0) continue;
      while (!scopes.back()) {
        scopes.pop_back();
        out.append(kPdf);
      }
      scopes.pop_back();
      --open_isolates;
      out.append(raw);
    } else {
      out.append(raw);
    }
  }
  while (!scopes.empty()) {
    out.append(scopes.back() ? kPdi : kPdf);
    scopes.pop_back();
  }
  out.append(kPdi);
  return out;
}

std::string i18n_fill_placeholders(std::string_view template_text,
                                   std::span<const PlaceholderArg> args) {
  std::vector<Piece> pieces;
  std::size_t pos = 0;
  while (true) {
    const std::size_t open = template_text.find('{', pos);
    if (open == std::string_view::npos) {
      pieces.push_back({template_text.substr(pos), false});
      break;
    }
    pieces.push_back({template_text.substr(pos, open - pos), false});
    const std::size_t close = template_text.find('}', open + 1);
    if (close == std::string_view::npos) {
      pieces.push_back({template_text.substr(open), false});
      break;
    }
    const std::string_view name = template_text.substr(open + 1, close - open - 1);
    const PlaceholderArg* match = nullptr;
    for (const auto& arg : args) {
      if (arg.first == name) {
        match = &arg;
        break;
      }
    }
    if (match)
      pieces.push_back({match->second, true});
    else
      pieces.push_back({template_text.substr(open, close - open + 1), false});
    pos = close + 1;
  }

  bool isolate = false;
  for (const auto& piece : pieces) {
    if (has_rtl_letters(piece.text) || (piece.value && has_bidi_controls(piece.text))) {
      isolate = true;
      break;
    }
  }

  std::string out;
  out.reserve(template_text.size());
  for (const auto& piece : pieces) {
    if (!piece.value) {
      out.append(piece.text);
      continue;
    }
    const bool wrapped = is_isolated_run(piece.text);
    if (!isolate) {
      out.append(wrapped ? piece.text.substr(3, piece.text.size() - 6) : piece.text);
    } else if (wrapped) {
      std::size_t first_end = 0;
      const char32_t opener = base::decode_utf8(piece.text, first_end);
      out.append(bidi_isolate(static_cast<IsolateOpener>(opener),
                              piece.text.substr(3, piece.text.size() - 6)));
    } else if (!piece.text.empty()) {
      out.append(bidi_isolate(IsolateOpener::Fsi, piece.text));
    }
  }
  return out;
}

}  // namespace tessaphon::i18n
