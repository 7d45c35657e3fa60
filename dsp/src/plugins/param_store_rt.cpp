#include "tessaphon/dsp/plugins/param_store.hpp"

namespace tessaphon::dsp {

ParamSetResult set_param_value(ParamStore& store, std::string_view id, float value) {
  std::size_t index = 0;
  while (index < store.specs.size() && store.specs[index].id != id) ++index;
  if (index == store.specs.size() || index >= store.values.size()) return {false, index};
  store.values[index] = clamp_param_value(store.specs[index], value);
  return {true, index};
}

std::optional<float> stored_param_rt(const ParamStore& store, std::string_view id) {
  for (std::size_t i = 0; i < store.specs.size(); ++i) {
    if (store.specs[i].id != id) continue;
    if (i >= store.values.size()) return std::nullopt;
    return store.values[i];
  }
  return std::nullopt;
}

}  // namespace tessaphon::dsp
