// Fuzz entry point of file-kind detection: any head and extension give one kind, and content that
// names a kind is never overruled by the extension.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "tessaphon/audio/file_kind.hpp"

using namespace tessaphon::audio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::size_t split = size == 0 ? 0 : data[0] % 8;
  const std::string_view extension(reinterpret_cast<const char*>(data), std::min(split, size));
  const auto head = bytes.subspan(std::min(split, size));
  const auto by_content = detect_magic(head);
  const auto kind = detect_kind(head, extension);
  if (by_content != FileKind::Unknown && kind != by_content) std::abort();
  (void)writer_format_from_extension(extension);
  (void)id3v2_tag_length(head);
  return 0;
}
