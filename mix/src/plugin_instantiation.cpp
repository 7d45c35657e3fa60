#include "tessaphon/mix/plugin_instantiation.hpp"

#include "tessaphon/au_host/au_host.hpp"
#include "tessaphon/clap_host/registry.hpp"
#include "tessaphon/dsp/plugins/plugin_factory.hpp"
#include "tessaphon/log/log.hpp"
#include "tessaphon/mix/channel_widths.hpp"
#include "tessaphon/tssn/base64.hpp"
#include "tessaphon/vst3_host/registry.hpp"

namespace tessaphon::mix {

bool is_hosted_plugin_id(std::string_view id) {
  return (id.size() >= 5 && (id.starts_with("clap:") || id.starts_with("vst3:"))) ||
         (id.size() >= 3 && id.starts_with("au:"));
}

std::optional<Instantiated> instantiate_plugin(std::string_view id, std::optional<std::span<const std::uint8_t>> state,
                                               std::uint64_t max_block, float sample_rate, std::uint64_t channels,
                                               bool offline) {
  dsp::PluginBox box = dsp::create_builtin_plugin(id);
  if (box) {
    box->prepare(1024, 2, 48000.0f);
  } else {
    box = clap_host::instantiate_clap(id);
    if (!box) box = vst3_host::instantiate_vst3(id);
    if (!box) box = au_host::au_instantiate(id);
    if (!box) return std::nullopt;
  }
  Instantiated result;
  if (offline) box->set_offline(true);
  if (state && !box->load_state(*state)) {
    log::warn("tessaphon_mix::instances", "{}: the plugin did not accept its stored state", id);
    result.state_rejected = true;
  }
  box->prepare(max_block, channels, sample_rate);
  result.instance = std::move(box);
  return result;
}

std::vector<PluginSlotRequest> list_plugin_slots(const tssn::Session& session) {
  std::vector<PluginSlotRequest> out;
  const std::uint64_t main_width = main_layout(session).width;
  auto decoded = [](const tssn::Insert& ins) -> std::optional<std::vector<std::uint8_t>> {
    if (!ins.state) return std::nullopt;
    return tssn::base64_decode(*ins.state);
  };
  for (const tssn::Track& t : session.tracks) {
    const std::uint64_t c = track_channel_count(t, main_width);
    for (std::size_t i = 0; i < t.mixer.inserts.size(); ++i) {
      const auto& ins = t.mixer.inserts[i];
      if (!ins) continue;
      out.push_back({ins->plugin, decoded(*ins), t.id, static_cast<std::int64_t>(i), c});
    }
    if (t.instrument) {
      out.push_back({t.instrument->plugin, decoded(*t.instrument), t.id, -1, c < 3 ? 2 : c});
    }
  }
  return out;
}

}  // namespace tessaphon::mix
