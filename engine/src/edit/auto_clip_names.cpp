#include "tessaphon/engine/edit/auto_clip_names.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "tessaphon/base/numeric.hpp"

namespace tessaphon::engine {

std::string auto_name_text(const tssn::AutoName& rule, std::uint64_t index) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t number = rule.number > kMax - index ? kMax : rule.number + index;
  std::string text = rule.name;
  text.append(static_cast<std::size_t>(rule.zeros), '0');  // a read session holds few zeros
  text += std::to_string(number);
  text += rule.suffix;
  return text;
}

void auto_name_new_clips(tssn::Session& session, std::uint64_t track_id,
                         const std::set<std::uint64_t>& leave_out, tssn::Range range,
                         bool use_range) {
  tssn::Track* track =
      session.tracks.find_if([&](const tssn::Track& t) { return t.id == track_id; });
  if (track == nullptr || track->active_playlist >= track->playlists.size()) return;
  std::vector<tssn::Clip*> chosen;
  for (tssn::Clip& clip : track->playlists[track->active_playlist].clips) {
    if (leave_out.contains(clip.id)) continue;
    const bool inside =
        clip.start >= range.start && base::saturating_add(clip.start, clip.length) <= range.end;
    if (use_range && clip.content.kind == tssn::ClipContent::Kind::Audio && inside) continue;
    chosen.push_back(&clip);
  }
  std::stable_sort(chosen.begin(), chosen.end(), [](const tssn::Clip* a, const tssn::Clip* b) {
    return a->start != b->start ? a->start < b->start : a->id < b->id;
  });
  for (tssn::Clip* clip : chosen) {
    if (!clip->auto_name) continue;
    const auto rule = session.auto_names.find(*clip->auto_name);
    if (rule == session.auto_names.end()) continue;
    tssn::AutoName& name = rule->second;
    clip->name =
        name.name +
        std::string(static_cast<std::size_t>(std::min<std::uint64_t>(name.zeros, 4096)), '0') +
        std::to_string(name.number) + name.suffix;
    if (name.number != std::numeric_limits<std::uint64_t>::max()) ++name.number;
  }
}

}  // namespace tessaphon::engine
