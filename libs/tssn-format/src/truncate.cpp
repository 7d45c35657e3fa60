#include "tessaphon/tssn/truncate.hpp"

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::tssn {

void truncate_to_chars(std::string& text, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t count = 0; count < n; ++count) {
    if (pos >= text.size()) return;
    base::decode_utf8(text, pos);
  }
  if (pos < text.size()) text.resize(pos);
}

}  // namespace tessaphon::tssn
