#pragma once
// The short texts under which inspection records, the text export and track presets show some
// enumerations of the session model. They differ from the names the document stores.
#include <string_view>

#include "tessaphon/time/frame_rate.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// "Mono", "LCR", "5.1", "7.1.4", "3rd Order Ambisonics"; ambisonic orders outside 1 to 6 show
// as the seventh order.
std::string_view channel_format_display_name(tssn::ChannelFormat format);
// "audio", "aux", "master", "midi", "instrument", "vca", "folder", "video".
std::string_view track_kind_name(tssn::TrackKind kind);
// "off", "read", "touch", "latch", "touch/latch", "write", "trim".
std::string_view automation_mode_display_name(tssn::AutomationMode mode);
// "custom" (whatever its points), "micro" ... "extreme", "fit to window".
std::string_view track_height_name(const tssn::TrackHeight& height);
// "23.976" ... "29.97 Drop" ... "120".
std::string_view timecode_rate_name(time::FrameRate rate);
// "Int16", "Int24", "Float32".
std::string_view bit_depth_name(tssn::BitDepth depth);

}  // namespace tessaphon::engine
