#pragma once
// An opened file as the shared input of the audio readers: ranges are read on demand, so a reader
// that streams its file never holds the whole of it in memory.
#include <expected>
#include <memory>

#include "tessaphon/audio/audio_error.hpp"
#include "tessaphon/audio/byte_source.hpp"
#include "tessaphon/base/file_handle.hpp"

namespace tessaphon::audio {

// Takes over `file`, which the caller has opened for reading (and checked as it must); its length
// is taken now. A file that is not a regular file, or whose length cannot be read, is refused.
std::expected<ByteSource, AudioError> file_byte_source(base::FileHandle file);

}  // namespace tessaphon::audio
