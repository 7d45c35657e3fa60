#pragma once
#include <alsa/asoundlib.h>

#include <array>

#include "tessaphon/audio_io/audio_io.hpp"

namespace tessaphon::audio_io {

struct FormatPair {
  SampleFormat format;
  snd_pcm_format_t alsa;
};

// The little-endian ALSA formats that stand for the layer's formats, in the layer's order.
inline constexpr std::array<FormatPair, 10> kFormatPairs = {{
    {SampleFormat::I8, SND_PCM_FORMAT_S8},
    {SampleFormat::I16, SND_PCM_FORMAT_S16_LE},
    {SampleFormat::I24, SND_PCM_FORMAT_S24_LE},
    {SampleFormat::I32, SND_PCM_FORMAT_S32_LE},
    {SampleFormat::U8, SND_PCM_FORMAT_U8},
    {SampleFormat::U16, SND_PCM_FORMAT_U16_LE},
    {SampleFormat::U24, SND_PCM_FORMAT_U24_LE},
    {SampleFormat::U32, SND_PCM_FORMAT_U32_LE},
    {SampleFormat::F32, SND_PCM_FORMAT_FLOAT_LE},
    {SampleFormat::F64, SND_PCM_FORMAT_FLOAT64_LE},
}};

}  // namespace tessaphon::audio_io
