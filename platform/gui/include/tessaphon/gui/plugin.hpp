#pragma once
// Code that hooks itself into every pass of a context.
#include <string_view>

#include "tessaphon/gui/type_id.hpp"

namespace tessaphon::gui {

class Context;
struct FullOutput;
struct RawInput;

// Registered once per context under its type id. The context calls the hooks in this order in
// every pass, nested passes of immediate viewports included: `input` before it takes the raw
// input in, `begin_pass` once the pass is open, `end_pass` after the UI code, `output` with the
// assembled output. A plug-in's hooks never run at the same time, and never while the context's
// lock is held, so a hook may use the context freely.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual TypeId type_id() const = 0;
  virtual std::string_view name() const = 0;
  // Once, when the plug-in is added.
  virtual void setup(Context& ctx) { (void)ctx; }
  virtual void input(Context& ctx, RawInput& input) {
    (void)ctx;
    (void)input;
  }
  virtual void begin_pass(Context& ctx) { (void)ctx; }
  virtual void end_pass(Context& ctx) { (void)ctx; }
  virtual void output(Context& ctx, FullOutput& output) {
    (void)ctx;
    (void)output;
  }
};

}  // namespace tessaphon::gui
