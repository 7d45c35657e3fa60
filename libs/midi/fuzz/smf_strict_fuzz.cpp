// Fuzz entry point of the strict MIDI file read.
#include "smf_read_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessaphon::midi::fuzzing::read_and_check({data, size}, false);
  return 0;
}
