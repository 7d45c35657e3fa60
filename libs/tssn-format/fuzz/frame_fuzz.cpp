// Fuzz entry point of the document reading frame and the track-list reader. A text that reads
// must write and read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tessaphon/tssn/document.hpp"
#include "tessaphon/tssn/track.hpp"

using namespace tessaphon::tssn;

namespace {

template <class T>
void read_and_round_trip(std::string_view text) {
  const auto value = from_json_text<T>(text);
  if (!value) {
    (void)value.error().display();
    return;
  }
  const std::string written = to_json_text(*value);
  const auto again = from_json_text<T>(written);
  if (!again || to_json_text(*again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)check_json_text(text);
  read_and_round_trip<TrackList>(text);
  read_and_round_trip<Track>(text);
  read_and_round_trip<Clip>(text);
  read_and_round_trip<Mixer>(text);
  return 0;
}
