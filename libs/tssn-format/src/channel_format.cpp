#include "tessaphon/tssn/channel_format.hpp"

#include <array>
#include <vector>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::tssn {
namespace {

enum Speaker : std::uint8_t {
  L, R, C, LFE, Ls, Rs, Lc, Rc, Cs, Lss, Rss, Lrs, Rrs, Lw, Rw, Ltf, Rtf, Ltm, Rtm, Ltr, Rtr,
};

struct SpeakerInfo {
  std::string_view label;
  std::uint32_t mask;
};

constexpr SpeakerInfo kSpeakers[] = {
    {"L", 0x1},      {"R", 0x2},      {"C", 0x4},      {"LFE", 0x8},    {"Ls", 0x10},
    {"Rs", 0x20},    {"Lc", 0x40},    {"Rc", 0x80},    {"Cs", 0x100},   {"Lss", 0x200},
    {"Rss", 0x400},  {"Lrs", 0x10},   {"Rrs", 0x20},   {"Lw", 0x40},    {"Rw", 0x80},
    {"Ltf", 0x1000}, {"Rtf", 0x4000}, {"Ltm", 0x1000}, {"Rtm", 0x4000}, {"Ltr", 0x8000},
    {"Rtr", 0x20000},
};

struct Layout {
  std::string_view name;
  std::string_view label;
  std::vector<Speaker> speakers;
};

// Indexed by ChannelVariant; the ambisonic entry has no fixed speakers.
const Layout kLayouts[] = {
    {"Mono", "Mono", {C}},
    {"Stereo", "Stereo", {L, R}},
    {"Lcr", "LCR", {L, R, C}},
    {"Quad", "Quad", {L, R, Ls, Rs}},
    {"Lcrs", "LCRS", {L, R, C, Cs}},
    {"Surround50", "5.0", {L, R, C, Ls, Rs}},
    {"Surround51", "5.1", {L, R, C, LFE, Ls, Rs}},
    {"Surround60", "6.0", {L, R, C, Ls, Rs, Cs}},
    {"Surround61", "6.1", {L, R, C, LFE, Ls, Rs, Cs}},
    {"Sdds70", "7.0 SDDS", {L, R, C, Ls, Rs, Lc, Rc}},
    {"Sdds71", "7.1 SDDS", {L, R, C, LFE, Ls, Rs, Lc, Rc}},
    {"Surround70", "7.0", {L, R, C, Lrs, Rrs, Lss, Rss}},
    {"Surround71", "7.1", {L, R, C, LFE, Lrs, Rrs, Lss, Rss}},
    {"Atmos702", "7.0.2", {L, R, C, Lrs, Rrs, Lss, Rss, Ltm, Rtm}},
    {"Atmos712", "7.1.2", {L, R, C, LFE, Lrs, Rrs, Lss, Rss, Ltm, Rtm}},
    {"Atmos502", "5.0.2", {L, R, C, Ls, Rs, Ltm, Rtm}},
    {"Atmos512", "5.1.2", {L, R, C, LFE, Ls, Rs, Ltm, Rtm}},
    {"Atmos504", "5.0.4", {L, R, C, Ls, Rs, Ltf, Rtf, Ltr, Rtr}},
    {"Atmos514", "5.1.4", {L, R, C, LFE, Ls, Rs, Ltf, Rtf, Ltr, Rtr}},
    {"Atmos704", "7.0.4", {L, R, C, Lrs, Rrs, Lss, Rss, Ltf, Rtf, Ltr, Rtr}},
    {"Atmos714", "7.1.4", {L, R, C, LFE, Lrs, Rrs, Lss, Rss, Ltf, Rtf, Ltr, Rtr}},
    {"Atmos706", "7.0.6", {L, R, C, Lrs, Rrs, Lss, Rss, Ltf, Rtf, Ltr, Rtr, Ltm, Rtm}},
    {"Atmos716", "7.1.6", {L, R, C, LFE, Lrs, Rrs, Lss, Rss, Ltf, Rtf, Ltr, Rtr, Ltm, Rtm}},
    {"Atmos904", "9.0.4", {L, R, C, Lrs, Rrs, Lw, Rw, Lss, Rss, Ltf, Rtf, Ltr, Rtr}},
    {"Atmos914", "9.1.4", {L, R, C, LFE, Lrs, Rrs, Lw, Rw, Lss, Rss, Ltf, Rtf, Ltr, Rtr}},
    {"Atmos906", "9.0.6", {L, R, C, Lrs, Rrs, Lw, Rw, Lss, Rss, Ltf, Rtf, Ltr, Rtr, Ltm, Rtm}},
    {"Atmos916", "9.1.6", {L, R, C, LFE, Lrs, Rrs, Lw, Rw, Lss, Rss, Ltf, Rtf, Ltr, Rtr, Ltm, Rtm}},
    {"Ambisonics", "", {}},
};

constexpr std::string_view kNames[] = {
    "Mono", "Stereo", "Lcr", "Quad", "Lcrs", "Surround50", "Surround51", "Surround60", "Surround61",
    "Sdds70", "Sdds71", "Surround70", "Surround71", "Atmos702", "Atmos712", "Atmos502", "Atmos512",
    "Atmos504", "Atmos514", "Atmos704", "Atmos714", "Atmos706", "Atmos716", "Atmos904", "Atmos914",
    "Atmos906", "Atmos916", "Ambisonics",
};

constexpr std::string_view kAmbisonicLabels[] = {
    "1st Order Ambisonics", "2nd Order Ambisonics", "3rd Order Ambisonics", "4th Order Ambisonics",
    "5th Order Ambisonics", "6th Order Ambisonics", "7th Order Ambisonics",
};

using V = ChannelVariant;
constexpr ChannelFormat kFormatList[] = {
    {V::Mono}, {V::Stereo}, {V::Lcr}, {V::Quad}, {V::Lcrs}, {V::Surround50}, {V::Surround51},
    {V::Surround60}, {V::Surround61}, {V::Sdds70}, {V::Sdds71}, {V::Surround70}, {V::Surround71},
    {V::Atmos702}, {V::Atmos712}, {V::Ambisonics, 1}, {V::Ambisonics, 2}, {V::Ambisonics, 3},
    {V::Ambisonics, 4}, {V::Ambisonics, 5}, {V::Ambisonics, 6}, {V::Ambisonics, 7}, {V::Atmos502},
    {V::Atmos512}, {V::Atmos504}, {V::Atmos514}, {V::Atmos704}, {V::Atmos714}, {V::Atmos706},
    {V::Atmos716}, {V::Atmos904}, {V::Atmos914}, {V::Atmos906}, {V::Atmos916},
};

const Layout& layout(ChannelVariant v) { return kLayouts[static_cast<std::size_t>(v)]; }

}  // namespace

std::string_view to_text(ChannelVariant variant) { return kNames[static_cast<std::size_t>(variant)]; }

std::span<const ChannelFormat> channel_format_list() { return kFormatList; }

std::uint32_t channel_count(ChannelFormat format) {
  if (format.variant == ChannelVariant::Ambisonics) {
    const std::uint32_t n = format.order + 1u;
    return n * n;
  }
  return static_cast<std::uint32_t>(layout(format.variant).speakers.size());
}

std::string_view channel_format_label(ChannelFormat format) {
  if (format.variant == ChannelVariant::Ambisonics) {
    return format.order >= 1 && format.order <= 7 ? kAmbisonicLabels[format.order - 1] : kAmbisonicLabels[6];
  }
  return layout(format.variant).label;
}

std::optional<ChannelFormat> parse_channel_format(std::string_view text) {
  const std::string wanted = base::ascii_lower(base::trim_unicode_whitespace(text));
  for (const ChannelFormat& f : kFormatList) {
    if (base::ascii_lower(channel_format_label(f)) == wanted) return f;
  }
  return std::nullopt;
}

std::string channel_label(ChannelFormat format, std::uint32_t index) {
  if (format.variant == ChannelVariant::Ambisonics) {
    constexpr std::string_view kFirstOrder[] = {"W", "Y", "Z", "X"};
    if (index < 4) return std::string(kFirstOrder[index]);
  } else {
    const auto& speakers = layout(format.variant).speakers;
    if (index < speakers.size()) return std::string(kSpeakers[speakers.begin()[index]].label);
  }
  return std::to_string(std::uint64_t{index} + 1);
}

std::uint32_t channel_mask(ChannelFormat format) {
  if (format.variant == ChannelVariant::Ambisonics) return 0;
  const auto& speakers = layout(format.variant).speakers;
  bool has_top_front = false;
  for (const Speaker s : speakers) has_top_front = has_top_front || s == Ltf;
  std::uint32_t mask = 0;
  for (const Speaker s : speakers) {
    // Top-middle speakers borrow the top-front bits, unless real top-front speakers hold them.
    if ((s == Ltm || s == Rtm) && has_top_front) continue;
    mask |= kSpeakers[s].mask;
  }
  return mask;
}

ChannelFormat format_for_channel_count(std::uint64_t channels) {
  switch (channels) {
    case 0:
    case 1: return {V::Mono};
    case 2: return {V::Stereo};
    case 3: return {V::Lcr};
    case 4: return {V::Quad};
    case 5: return {V::Surround50};
    case 6: return {V::Surround51};
    case 7: return {V::Surround70};
    case 8: return {V::Surround71};
    default: return {V::Stereo};
  }
}

void write_json(JsonWriter& out, ChannelFormat format) {
  if (format.variant != ChannelVariant::Ambisonics) {
    out.value(to_text(format.variant));
    return;
  }
  out.begin_object();
  out.member_u64("Ambisonics", format.order);
  out.end_object();
}

bool read_json(JsonReader& in, ChannelFormat& format) {
  std::size_t index = 0;
  bool in_object = false;
  if (!in.begin_enum(kNames, index, in_object)) return false;
  format.variant = static_cast<ChannelVariant>(index);
  format.order = 0;
  if (format.variant == ChannelVariant::Ambisonics) {
    if (!in_object) return in.fail_unit_variant("newtype variant");
    if (!in.read_u8(format.order)) return false;
  } else if (in_object && !in.read_unit()) {
    return false;
  }
  return in.end_enum(in_object);
}

}  // namespace tessaphon::tssn
