#pragma once
// Commands that set one attribute of the chosen clips: locks, rating, colour, name, clip group and
// stacking order. None of them moves clips in time or checks the locks it sets.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// {clips?, value?}: a boolean sets the lock; otherwise a selection that is not all locked gets
// locked and an all-locked one unlocked. {"value", "clips": resolved ids}.
std::expected<Json, CommandError> clip_edit_lock_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> clip_time_lock_command(Engine& engine, const Json& params);
// {clips?, rating}: rounded, held to 0..5; anything but a number is 0. {"rating"}.
std::expected<Json, CommandError> clip_rating_command(Engine& engine, const Json& params);
// {clips?, color: [r, g, b] | null}: elements that are not whole numbers from 0 count as 0, larger
// ones as 255; anything but an array removes the colour. {}.
std::expected<Json, CommandError> clip_color_command(Engine& engine, const Json& params);
// {clip?, name}: the name trimmed; a blank one is refused. {"clips"}.
std::expected<Json, CommandError> clip_rename_command(Engine& engine, const Json& params);
// {name?}: the name as given, else "Captured". {"clips"}.
std::expected<Json, CommandError> clip_capture_command(Engine& engine, const Json& params);
// {clips?}: two or more clips share one new group id. {"group"}.
std::expected<Json, CommandError> clip_group_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> clip_ungroup_command(Engine& engine, const Json& params);
// Every clip of every playlist leaves its group. {}.
std::expected<Json, CommandError> clip_ungroup_all_command(Engine& engine, const Json& params);
// The chosen clips move to the start (back) or end (front) of their playlists, in their order.
std::expected<Json, CommandError> clip_send_to_back_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> clip_bring_to_front_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine
