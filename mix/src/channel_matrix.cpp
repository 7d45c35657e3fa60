#include "tessaphon/mix/channel_matrix.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tessaphon/dsp/plugins/surround_pan.hpp"

namespace tessaphon::mix {

using tssn::ChannelVariant;

namespace {

constexpr SpeakerRole kRoles[] = {
    {-30, 0, false, 1.0f, 0.0f},      {30, 0, false, 0.0f, 1.0f},       {0, 0, false, kSqrtHalf, kSqrtHalf},
    {0, 0, true, 0.0f, 0.0f},         {-110, 0, false, kSqrtHalf, 0.0f}, {110, 0, false, 0.0f, kSqrtHalf},
    {-15, 0, false, 1.0f, 0.0f},      {15, 0, false, 0.0f, 1.0f},       {180, 0, false, 0.5f, 0.5f},
    {-90, 0, false, kSqrtHalf, 0.0f}, {90, 0, false, 0.0f, kSqrtHalf},  {-150, 0, false, kSqrtHalf, 0.0f},
    {150, 0, false, 0.0f, kSqrtHalf}, {-60, 0, false, 1.0f, 0.0f},      {60, 0, false, 0.0f, 1.0f},
    {-45, 45, false, kSqrtHalf, 0.0f}, {45, 45, false, 0.0f, kSqrtHalf}, {-90, 45, false, kSqrtHalf, 0.0f},
    {90, 45, false, 0.0f, kSqrtHalf}, {-135, 45, false, kSqrtHalf, 0.0f}, {135, 45, false, 0.0f, kSqrtHalf},
};

constexpr std::uint8_t kMono[] = {2};
constexpr std::uint8_t kStereo[] = {0, 1};
constexpr std::uint8_t kLcr[] = {0, 1, 2};
constexpr std::uint8_t kQuad[] = {0, 1, 4, 5};
constexpr std::uint8_t kLcrs[] = {0, 1, 2, 8};
constexpr std::uint8_t k50[] = {0, 1, 2, 4, 5};
constexpr std::uint8_t k51[] = {0, 1, 2, 3, 4, 5};
constexpr std::uint8_t k60[] = {0, 1, 2, 4, 5, 8};
constexpr std::uint8_t k61[] = {0, 1, 2, 3, 4, 5, 8};
constexpr std::uint8_t kSdds70[] = {0, 1, 2, 4, 5, 6, 7};
constexpr std::uint8_t kSdds71[] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr std::uint8_t k70[] = {0, 1, 2, 11, 12, 9, 10};
constexpr std::uint8_t k71[] = {0, 1, 2, 3, 11, 12, 9, 10};
constexpr std::uint8_t k702[] = {0, 1, 2, 11, 12, 9, 10, 17, 18};
constexpr std::uint8_t k712[] = {0, 1, 2, 3, 11, 12, 9, 10, 17, 18};
constexpr std::uint8_t k502[] = {0, 1, 2, 4, 5, 17, 18};
constexpr std::uint8_t k512[] = {0, 1, 2, 3, 4, 5, 17, 18};
constexpr std::uint8_t k504[] = {0, 1, 2, 4, 5, 15, 16, 19, 20};
constexpr std::uint8_t k514[] = {0, 1, 2, 3, 4, 5, 15, 16, 19, 20};
constexpr std::uint8_t k704[] = {0, 1, 2, 11, 12, 9, 10, 15, 16, 19, 20};
constexpr std::uint8_t k714[] = {0, 1, 2, 3, 11, 12, 9, 10, 15, 16, 19, 20};
constexpr std::uint8_t k706[] = {0, 1, 2, 11, 12, 9, 10, 15, 16, 19, 20, 17, 18};
constexpr std::uint8_t k716[] = {0, 1, 2, 3, 11, 12, 9, 10, 15, 16, 19, 20, 17, 18};
constexpr std::uint8_t k904[] = {0, 1, 2, 11, 12, 13, 14, 9, 10, 15, 16, 19, 20};
constexpr std::uint8_t k914[] = {0, 1, 2, 3, 11, 12, 13, 14, 9, 10, 15, 16, 19, 20};
constexpr std::uint8_t k906[] = {0, 1, 2, 11, 12, 13, 14, 9, 10, 15, 16, 19, 20, 17, 18};
constexpr std::uint8_t k916[] = {0, 1, 2, 3, 11, 12, 13, 14, 9, 10, 15, 16, 19, 20, 17, 18};

bool is_ambisonic(tssn::ChannelFormat f) { return f.variant == ChannelVariant::Ambisonics; }

float clamp_pan(float p) {
  if (std::isnan(p)) return 0.0f;
  return std::clamp(p, -1.0f, 1.0f);
}

struct Speakers {
  std::array<dsp::SpeakerPosition, kMatrixSize> positions{};
  std::array<std::size_t, kMatrixSize> columns{};
  std::size_t count = 0;
};

Speakers destination_speakers(std::span<const std::uint8_t> roles) {
  Speakers s;
  for (std::size_t c = 0; c < roles.size() && c < kMatrixSize; ++c) {
    const auto& r = kRoles[roles[c]];
    s.positions[s.count] = {r.azimuth, r.elevation, r.lfe};
    s.columns[s.count] = c;
    ++s.count;
  }
  return s;
}

ChannelMatrix identity_for(std::uint64_t n) { return identity_matrix(n); }

ChannelMatrix stereo_fold_matrix(tssn::ChannelFormat source, std::uint64_t s, const PanInput& pan) {
  ChannelMatrix m;
  const bool ambisonic_source = is_ambisonic(source) && s > 3;
  if (s == 1) {
    const auto g = mono_pan_gains(pan.first);
    m.gains[0][0] = g.left;
    m.gains[0][1] = g.right;
    return m;
  }
  if (s == 2 && !ambisonic_source) {
    const auto a = balance_gains(pan.first);
    const auto b = balance_gains(pan.second);
    m.gains[0] = {a.left, a.right};
    m.gains[1] = {b.left, b.right};
    return m;
  }
  if (ambisonic_source) {
    m.gains[0][0] = 0.5f;
    m.gains[0][1] = 0.5f;
    m.gains[1][0] = 0.75f;
    m.gains[1][1] = -0.75f;
    m.gains[3][0] = 1.2990381f;
    m.gains[3][1] = 1.2990381f;
    return m;
  }
  const auto roles = layout_roles(source.variant);
  if (roles.size() == s) {
    for (std::size_t r = 0; r < s; ++r) {
      m.gains[r][0] = kRoles[roles[r]].fold_left;
      m.gains[r][1] = kRoles[roles[r]].fold_right;
    }
    return m;
  }
  m.gains[0][0] = 1.0f;
  m.gains[1][1] = 1.0f;
  for (std::size_t r = 2; r < s; ++r) m.gains[r] = {kSqrtHalf, kSqrtHalf};
  return m;
}

void add_root_powers(ChannelMatrix& m, std::size_t row, const Speakers& sp, const dsp::SpeakerEnergies& e) {
  for (std::size_t k = 0; k < sp.count; ++k) {
    m.gains[row][sp.columns[k]] += std::sqrt(std::max(e[k], 0.0f));
  }
}

float surround_x(float x, std::uint64_t s, std::size_t l) {
  float v = std::isnan(x) ? 0.0f : x;
  if (s == 2) v += l == 0 ? -1.0f : 1.0f;
  return std::clamp(v, -1.0f, 1.0f);
}

ChannelMatrix speaker_layout_matrix(tssn::ChannelFormat source, std::uint64_t s, tssn::ChannelFormat destination,
                                    std::uint64_t d, const PanInput& pan) {
  ChannelMatrix m;
  const auto droles = layout_roles(destination.variant);
  if (droles.size() != d) return identity_for(std::min(s, d));
  const Speakers sp = destination_speakers(droles);
  const std::span<const dsp::SpeakerPosition> layout(sp.positions.data(), sp.count);
  const bool ambisonic_source = is_ambisonic(source) && s > 3;
  if ((s == 1 || s == 2) && !ambisonic_source) {
    if (!pan.surround) {
      const auto j = std::find(droles.begin(), droles.end(), 0);
      const auto k = std::find(droles.begin(), droles.end(), 1);
      if (j == droles.end() || k == droles.end()) return m;
      const auto cj = static_cast<std::size_t>(j - droles.begin());
      const auto ck = static_cast<std::size_t>(k - droles.begin());
      if (s == 1) {
        const auto g = mono_pan_gains(pan.first);
        m.gains[0][cj] += g.left;
        m.gains[0][ck] += g.right;
      } else {
        const auto a = balance_gains(pan.first);
        const auto b = balance_gains(pan.second);
        m.gains[0][cj] += a.left;
        m.gains[0][ck] += a.right;
        m.gains[1][cj] += b.left;
        m.gains[1][ck] += b.right;
      }
      return m;
    }
    const auto& sur = *pan.surround;
    const float lfe_limited = std::min(sur.lfe_db, 12.0f);
    const float lfe_gain = lfe_limited <= -144.0f || std::isnan(lfe_limited)
                               ? 0.0f
                               : static_cast<float>(std::pow(10.0, lfe_limited / 20.0));
    const auto lfe = std::find(droles.begin(), droles.end(), kLfeRole);
    for (std::size_t l = 0; l < s; ++l) {
      dsp::SurroundSource src{surround_x(sur.x, s, l), sur.y, sur.z, sur.divergence, sur.center / 100.0f};
      std::array<float, kMatrixSize> gains{};
      dsp::surround_pan_gains(layout, src, std::span<float>(gains.data(), sp.count));
      for (std::size_t k = 0; k < sp.count; ++k) m.gains[l][sp.columns[k]] += gains[k];
      if (sur.lfe_db > -143.9f && lfe != droles.end()) {
        m.gains[l][static_cast<std::size_t>(lfe - droles.begin())] += lfe_gain / static_cast<float>(s);
      }
    }
    return m;
  }
  if (ambisonic_source) {
    std::size_t speakers = 0;
    for (const auto r : droles) speakers += kRoles[r].lfe ? 0 : 1;
    const float v = static_cast<float>(std::max<std::size_t>(speakers, 1));
    for (std::size_t c = 0; c < droles.size() && c < kMatrixSize; ++c) {
      const auto& r = kRoles[droles[c]];
      if (r.lfe) continue;
      const double a = r.azimuth * std::numbers::pi / 180.0;
      const double e = r.elevation * std::numbers::pi / 180.0;
      m.gains[0][c] = 1.0f / v;
      m.gains[1][c] = static_cast<float>(-(3.0 / v) * std::sin(a) * std::cos(e));
      m.gains[2][c] = static_cast<float>((3.0 / v) * std::sin(e));
      m.gains[3][c] = static_cast<float>((3.0 / v) * std::cos(a) * std::cos(e));
    }
    return m;
  }
  const auto sroles = layout_roles(source.variant);
  if (sroles.size() != s) return identity_for(std::min(s, d));
  for (std::size_t r = 0; r < s && r < kMatrixSize; ++r) {
    const auto q = sroles[r];
    const auto same = std::find(droles.begin(), droles.end(), q);
    if (same != droles.end()) {
      m.gains[r][static_cast<std::size_t>(same - droles.begin())] += 1.0f;
      continue;
    }
    if (q == kLfeRole) continue;
    dsp::SpeakerEnergies e{};
    const float az = kRoles[q].azimuth;
    if (q >= 15) {
      if (!dsp::pan_between_speakers(layout, 1, e, az, 1.0f)) dsp::pan_between_speakers(layout, 0, e, az, 0.5f);
    } else {
      dsp::pan_between_speakers(layout, 0, e, az, 1.0f);
    }
    add_root_powers(m, r, sp, e);
  }
  return m;
}

void encode_first_order(ChannelMatrix& m, std::size_t row, std::uint64_t d, double az, double el, float div) {
  if (row >= kMatrixSize) return;
  if (std::isnan(az)) az = 0.0;
  if (std::isnan(el)) el = 0.0;
  const double g = 1.0 - std::min(std::max(std::isnan(div) ? 0.0 : static_cast<double>(div), 0.0), 1.0);
  const double a = az * std::numbers::pi / 180.0;
  const double e = el * std::numbers::pi / 180.0;
  const double values[4] = {1.0, -std::sin(a) * std::cos(e) * g, std::sin(e) * g, std::cos(a) * std::cos(e) * g};
  for (std::size_t c = 0; c < 4 && c < d; ++c) m.gains[row][c] += static_cast<float>(values[c]);
}

ChannelMatrix ambisonic_encode_matrix(tssn::ChannelFormat source, std::uint64_t s, std::uint64_t d,
                                      const PanInput& pan) {
  ChannelMatrix m;
  if (is_ambisonic(source) && s >= 3) return identity_for(std::min(s, d));
  if ((s == 1 || s == 2) && pan.surround) {
    const auto& sur = *pan.surround;
    for (std::size_t l = 0; l < s; ++l) {
      const float x = surround_x(sur.x, s, l);
      const float y = std::isnan(sur.y) ? 1.0f : sur.y;
      const double az = (x == 0.0f && y == 0.0f) ? 0.0 : std::atan2(x, y) * 180.0 / std::numbers::pi;
      encode_first_order(m, l, d, az, static_cast<double>(sur.z) * 90.0, sur.divergence);
    }
    return m;
  }
  if (s == 1) {
    const double a = clamp_pan(pan.first) * 30.0 * std::numbers::pi / 180.0;
    const float row[4] = {1.0f, static_cast<float>(-std::sin(a)), 0.0f, static_cast<float>(std::cos(a))};
    for (std::size_t c = 0; c < 4 && c < d; ++c) m.gains[0][c] = row[c];
    return m;
  }
  if (s == 2) {
    const float rows[2][4] = {{1.0f, 0.5f, 0.0f, 0.8660254f}, {1.0f, -0.5f, 0.0f, 0.8660254f}};
    for (std::size_t r = 0; r < 2; ++r) {
      for (std::size_t c = 0; c < 4 && c < d; ++c) m.gains[r][c] = rows[r][c];
    }
    return m;
  }
  const auto roles = layout_roles(source.variant);
  for (std::size_t r = 0; r < roles.size() && r < s; ++r) {
    const auto& role = kRoles[roles[r]];
    if (role.lfe) continue;
    encode_first_order(m, r, d, role.azimuth, role.elevation, 0.0f);
  }
  return m;
}

}  // namespace

const SpeakerRole& speaker_role(std::uint8_t role) { return kRoles[std::min<std::size_t>(role, 20)]; }

std::span<const std::uint8_t> layout_roles(ChannelVariant v) {
  switch (v) {
    case ChannelVariant::Mono: return kMono;
    case ChannelVariant::Stereo: return kStereo;
    case ChannelVariant::Lcr: return kLcr;
    case ChannelVariant::Quad: return kQuad;
    case ChannelVariant::Lcrs: return kLcrs;
    case ChannelVariant::Surround50: return k50;
    case ChannelVariant::Surround51: return k51;
    case ChannelVariant::Surround60: return k60;
    case ChannelVariant::Surround61: return k61;
    case ChannelVariant::Sdds70: return kSdds70;
    case ChannelVariant::Sdds71: return kSdds71;
    case ChannelVariant::Surround70: return k70;
    case ChannelVariant::Surround71: return k71;
    case ChannelVariant::Atmos702: return k702;
    case ChannelVariant::Atmos712: return k712;
    case ChannelVariant::Atmos502: return k502;
    case ChannelVariant::Atmos512: return k512;
    case ChannelVariant::Atmos504: return k504;
    case ChannelVariant::Atmos514: return k514;
    case ChannelVariant::Atmos704: return k704;
    case ChannelVariant::Atmos714: return k714;
    case ChannelVariant::Atmos706: return k706;
    case ChannelVariant::Atmos716: return k716;
    case ChannelVariant::Atmos904: return k904;
    case ChannelVariant::Atmos914: return k914;
    case ChannelVariant::Atmos906: return k906;
    case ChannelVariant::Atmos916: return k916;
    case ChannelVariant::Ambisonics: return {};
  }
  return {};
}

PanGains mono_pan_gains(float pan) {
  const float p = clamp_pan(pan);
  const double k = -3.0 / -3.0103;
  const double theta = (static_cast<double>(p) + 1.0) * std::numbers::pi / 4.0;
  PanGains g;
  g.left = p <= -1.0f ? 1.0f : static_cast<float>(std::pow(std::max(std::cos(theta), 0.0), k));
  g.right = p >= 1.0f ? 1.0f : static_cast<float>(std::pow(std::max(std::sin(theta), 0.0), k));
  return g;
}

PanGains balance_gains(float pan) {
  const float p = clamp_pan(pan);
  return {std::min(1.0f - p, 1.0f), std::min(1.0f + p, 1.0f)};
}

float mono_centre_gain() { return mono_pan_gains(0.0f).left; }

ChannelMatrix identity_matrix(std::uint64_t channels) {
  ChannelMatrix m;
  for (std::size_t k = 0; k < kMatrixSize && k < channels; ++k) m.gains[k][k] = 1.0f;
  return m;
}

ChannelMatrix build_channel_matrix(tssn::ChannelFormat source, std::uint64_t source_channels,
                                   tssn::ChannelFormat destination, std::uint64_t d, const PanInput& pan) {
  if (source_channels == 0 || d == 0) return {};
  const std::uint64_t s = std::min<std::uint64_t>(source_channels, kMatrixSize);
  if (d == 1) {
    const auto stereo = build_channel_matrix(source, source_channels, {ChannelVariant::Stereo, destination.order},
                                             2, pan);
    ChannelMatrix m;
    for (std::size_t r = 0; r < kMatrixSize; ++r) m.gains[r][0] = (stereo.gains[r][0] + stereo.gains[r][1]) * 0.5f;
    return m;
  }
  const std::uint64_t dl = std::min<std::uint64_t>(d, kMatrixSize);
  if (!is_ambisonic(destination) && dl == 2) return stereo_fold_matrix(source, s, pan);
  if (source_channels > 2 && source.variant == destination.variant && s == dl &&
      (!is_ambisonic(source) || source.order == destination.order)) {
    return identity_for(s);
  }
  if (is_ambisonic(destination)) return ambisonic_encode_matrix(source, s, dl, pan);
  return speaker_layout_matrix(source, s, destination, dl, pan);
}

namespace {
struct Feeds {
  std::array<std::size_t, kMatrixSize> source{};
  std::array<float, kMatrixSize> gain{};
  std::size_t count = 0;
};
Feeds feeds_of(const ChannelMatrix& matrix, std::size_t sources, std::size_t o, float gain) {
  Feeds f;
  for (std::size_t j = 0; j < sources && j < kMatrixSize; ++j) {
    const float e = matrix.gains[j][o];
    if (e == 0.0f) continue;
    f.source[f.count] = j;
    f.gain[f.count] = gain * e;
    ++f.count;
  }
  return f;
}
}  // namespace

void mix_through_matrix(std::span<const std::vector<float>> source, std::uint64_t start, std::uint64_t end,
                        std::span<std::vector<float>> destination, float gain, const ChannelMatrix& matrix) {
  for (std::size_t o = 0; o < destination.size() && o < kMatrixSize; ++o) {
    const Feeds f = feeds_of(matrix, source.size(), o, gain);
    if (f.count == 0) continue;
    auto& dst = destination[o];
    const std::uint64_t stop = std::min<std::uint64_t>(end, dst.size());
    if (f.count == 1 && source[f.source[0]].size() >= stop) {
      const float* s = source[f.source[0]].data();
      const float g = f.gain[0];
      for (std::uint64_t i = start; i < stop; ++i) dst[i] += s[i] * g;
      continue;
    }
    for (std::uint64_t i = start; i < stop; ++i) {
      float sum = 0.0f;
      for (std::size_t k = 0; k < f.count; ++k) {
        const auto& s = source[f.source[k]];
        if (i < s.size()) sum += s[i] * f.gain[k];
      }
      dst[i] += sum;
    }
  }
}

LaneCursor lane_cursor(const tssn::AutomationLane& lane, std::int64_t from) {
  LaneCursor c;
  c.points = &lane.points;
  c.stepped = lane.param.kind == tssn::AutoParam::Kind::Mute || lane.param.kind == tssn::AutoParam::Kind::SendMute;
  while (c.index < lane.points.size() && lane.points[c.index].at <= from) ++c.index;
  return c;
}

float LaneCursor::value_at(std::int64_t t) {
  if (points == nullptr || points->empty()) return 0.0f;
  const auto& p = *points;
  while (index < p.size() && p[index].at <= t) ++index;
  const std::size_t before = index == 0 ? 0 : index - 1;
  const float lo = stepped ? 0.0f : -1.0f;
  const float v = std::clamp(p[before].value, lo, 1.0f);
  if (stepped || index == 0 || index >= p.size() || p[index].at == p[before].at) return v;
  const float next = std::clamp(p[index].value, -1.0f, 1.0f);
  const double f = std::clamp(static_cast<double>(t - p[before].at) / static_cast<double>(p[index].at - p[before].at),
                              0.0, 1.0);
  return static_cast<float>(v + (next - v) * f);
}

void mix_through_matrix_gated(std::span<const std::vector<float>> source, std::uint64_t frames,
                              std::span<std::vector<float>> destination, const ChannelMatrix& matrix, float gain,
                              std::int64_t position, std::int64_t offset, LaneCursor& mute) {
  std::array<Feeds, kMatrixSize> feeds;
  const std::size_t outs = std::min(destination.size(), kMatrixSize);
  for (std::size_t o = 0; o < outs; ++o) feeds[o] = feeds_of(matrix, source.size(), o, gain);
  const std::int64_t base = position - offset;
  for (std::uint64_t i = 0; i < frames; ++i) {
    if (mute.value_at(base + static_cast<std::int64_t>(i)) >= 0.5f) continue;
    for (std::size_t o = 0; o < outs; ++o) {
      auto& dst = destination[o];
      if (i >= dst.size() || feeds[o].count == 0) continue;
      float sum = 0.0f;
      for (std::size_t k = 0; k < feeds[o].count; ++k) {
        const auto& s = source[feeds[o].source[k]];
        if (i < s.size()) sum += s[i] * feeds[o].gain[k];
      }
      dst[i] += sum;
    }
  }
}

void pan_mono_to_stereo(std::span<const float> source, std::uint64_t frames, std::span<std::vector<float>> destination,
                        float gain, std::int64_t position, std::int64_t offset, LaneCursor& pan, LaneCursor* mute) {
  const std::uint64_t n = std::min<std::uint64_t>(frames, source.size());
  std::int64_t base = 0;
  if (__builtin_sub_overflow(position, offset, &base)) base = offset > 0 ? INT64_MIN : INT64_MAX;
  for (std::uint64_t i = 0; i < n; ++i) {
    std::int64_t t = 0;
    if (__builtin_add_overflow(base, static_cast<std::int64_t>(i), &t)) t = INT64_MAX;
    if (mute != nullptr && mute->points != nullptr && !mute->points->empty() && mute->value_at(t) >= 0.5f) continue;
    const auto g = mono_pan_gains(pan.value_at(t));
    if (!destination.empty() && i < destination[0].size()) destination[0][i] += source[i] * gain * g.left;
    if (destination.size() > 1 && i < destination[1].size()) destination[1][i] += source[i] * gain * g.right;
  }
}

}  // namespace tessaphon::mix
