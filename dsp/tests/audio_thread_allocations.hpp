#pragma once
// Counts allocations made by this thread while an AudioThreadScope is alive: the test stands in
// for the audio thread, where built-ins must not allocate.
#include <cstddef>

namespace tessaphon::dsp::testing {

class AudioThreadScope {
 public:
  AudioThreadScope();
  ~AudioThreadScope();
  AudioThreadScope(const AudioThreadScope&) = delete;
  AudioThreadScope& operator=(const AudioThreadScope&) = delete;
  // Allocations made on this thread since the scope began.
  std::size_t allocations() const;
};

}  // namespace tessaphon::dsp::testing
