#include <algorithm>
#include <cmath>

#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"

namespace tessaphon::dsp {

float clamp_param_value(const ParamInfo& param, float value) {
  if (std::isnan(value)) value = param.default_value;
  // max before min, so an entry whose min lies above its max still gives a value (its max).
  value = std::min(param.max, std::max(param.min, value));
  if (is_discrete(param.unit)) value = std::min(param.max, std::max(param.min, std::round(value)));
  return value;
}

}  // namespace tessaphon::dsp
