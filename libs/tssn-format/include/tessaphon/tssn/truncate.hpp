#pragma once
#include <cstddef>
#include <string>

namespace tessaphon::tssn {

// Cuts `text` right after its n-th character (a UTF-8 sequence), never inside one; a text of n
// characters or fewer is left alone.
void truncate_to_chars(std::string& text, std::size_t n);

}  // namespace tessaphon::tssn
