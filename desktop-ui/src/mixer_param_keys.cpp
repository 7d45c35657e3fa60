#include "tessaphon/desktop_ui/mixer_param_keys.hpp"

namespace tessaphon::desktop_ui {

void mixer_param_keys(std::span<const FaderChange> faders, std::span<const SendChange> sends,
                      std::vector<MixerParamValue>& out) {
  out.reserve(out.size() + faders.size() + sends.size());
  for (const FaderChange& f : faders) out.push_back({"volume", f.track, f.value});
  for (const SendChange& s : sends) {
    std::string key = "send_";
    key += static_cast<char>('a' + s.send);
    key += "_level";
    out.push_back({std::move(key), s.track, s.value});
  }
}

}  // namespace tessaphon::desktop_ui
