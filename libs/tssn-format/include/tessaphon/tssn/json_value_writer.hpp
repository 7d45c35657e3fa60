#pragma once
// JSON values as the engine holds them (command parameters, results, presets) written through a
// JsonWriter, so that they take the same layouts and number forms as the records the writer
// writes itself.
#include <nlohmann/json_fwd.hpp>

#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::tssn {

// Depth first, object members in byte order of their keys. Integers are written as held; floats
// in their shortest form without a plus sign in the exponent ("1e16", "2.5e-7"), null when not
// finite. Text that is not valid UTF-8 has its bad sequences replaced by U+FFFD. The walk stops at
// the writer's first failure, so a bounded writer never walks more of a large value than fits.
void write_json_value(JsonWriter& out, const nlohmann::json& value);

}  // namespace tessaphon::tssn
