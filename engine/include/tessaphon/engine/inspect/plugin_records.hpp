#pragma once
// What the engine tells its callers about plug-ins: the descriptors of hosted CLAP plug-ins and of
// built-in plug-in parameters, their JSON forms, and the insert a newly chosen plug-in starts as.
// Parameters are the plug-in library's own records; only their JSON form is written here.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/clap_host/registry.hpp"
#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/mixer.hpp"

namespace tessaphon::engine {

using dsp::PluginCategory;

// One scanned CLAP plug-in: the CLAP host's own record.
using clap_host::ClapPluginInfo;

// The names as JSON strings. Units are written by their short names: Plain is "None", Decibels
// "Db", Hertz "Hz", Milliseconds "Ms"; the others as the values are named ("Semitones" ...).
Json plugin_category_name(PluginCategory category);
Json param_unit_name(dsp::ParamUnit unit);

// {choices, default, id, max, min, name, taper, unit}: the label is written as "name" and the
// scale as "taper" ("Log" or "Linear"); floats widened to 64 bits exactly and null when not finite.
Json param_descriptor_to_json(const dsp::ParamInfo& param);
// Fails only on a path that is not valid UTF-8.
std::expected<Json, std::string> clap_info_to_json(const ClapPluginInfo& info);

// The row of one built-in plug-in in "engine.plugins": {category, id, instrument, name, params},
// the parameters in the plug-in's order.
Json plugin_row(const dsp::PluginDescriptor& descriptor);

// The insert of a newly chosen plug-in: "<factory default>" preset, active, not bypassed, no
// parameter values, state or sample. Any identifier is accepted.
tssn::Insert insert_with_factory_default(std::string_view plugin);

}  // namespace tessaphon::engine
