#pragma once
// Choosing, among candidate dock edits, the first one that would change the layout: the dock
// area offers a preferred edit and two fallback lists, tried in that order.
#include <optional>
#include <span>

#include "tessaphon/desktop_ui/docking/drop.hpp"

namespace tessaphon::desktop_ui {

// The first candidate whose preview on a scratch copy of `w` succeeds with a changed layout:
// `first`, then each of `second` in order, then each of `third`; none when all fail.
template <class P>
std::optional<behavior::dock::Action<P>> first_applicable_edit(
    const std::optional<behavior::dock::Action<P>>& first, std::span<const behavior::dock::Action<P>> second,
    std::span<const behavior::dock::Action<P>> third, const behavior::dock::Workspace<P>& w,
    const docking::RulesFunction<P>& rules) {
  const auto applies = [&](const behavior::dock::Action<P>& a) { return docking::preview_dock_edit(w, a, rules).has_value(); };
  if (first && applies(*first)) return first;
  for (const auto source : {second, third})
    for (const auto& candidate : source)
      if (applies(candidate)) return candidate;
  return std::nullopt;
}

}  // namespace tessaphon::desktop_ui
