#include "tessaphon/dsp/plugins/param_store.hpp"

namespace tessaphon::dsp {

ParamStore make_param_store(std::span<const ParamInfo> specs) {
  ParamStore store;
  store.specs = specs;
  store.values.reserve(specs.size());
  for (const auto& spec : specs) store.values.push_back(spec.default_value);
  return store;
}

}  // namespace tessaphon::dsp
