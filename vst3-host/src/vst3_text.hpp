#pragma once
// Texts out of the fixed-size fields of VST3 records.
#include <cstddef>
#include <string>

namespace tessaphon::vst3_host {

// The bytes before the first NUL (or the whole field), as UTF-8 with ill-formed sequences
// replaced, trimmed of white space.
std::string field_text(const char* field, std::size_t size);

// The UTF-16 units before the first zero unit (or all of them), unpaired surrogates replaced by
// U+FFFD, trimmed of white space.
std::string field_text(const char16_t* field, std::size_t size);

}  // namespace tessaphon::vst3_host
