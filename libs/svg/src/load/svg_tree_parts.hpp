#pragma once
#include <librsvg/rsvg.h>

#include "tessaphon/svg/svg_tree.hpp"

namespace tessaphon::svg {

struct HandleRelease {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};

struct SvgTree::Parts {
  std::unique_ptr<RsvgHandle, HandleRelease> handle;
  std::string text;
  GuardModel model;
  float width = 0;
  float height = 0;
};

}  // namespace tessaphon::svg
