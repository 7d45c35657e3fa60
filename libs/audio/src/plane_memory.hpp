#pragma once
// Room for long planes of decoded samples, made ready before the decoder writes into it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaphon::audio {

// Reserves room for `frames` samples in `plane`. A large reservation is backed by huge pages where
// the system offers them and its pages are mapped at once: a whole-file decode then writes into
// memory that is already there, instead of taking one page fault per 4 KiB of output. Throws
// what `reserve` throws.
void reserve_plane(std::vector<float>& plane, std::uint64_t frames);

// The same preparation for `bytes` bytes of fresh memory at `start`, when they are many.
void prepare_memory(void* start, std::size_t bytes);

}  // namespace tessaphon::audio
