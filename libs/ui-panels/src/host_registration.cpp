#include "tessaphon/ui_panels/host_registration.hpp"

namespace tessaphon::ui_panels {

namespace {

gui::Id registration_id() {
  static const gui::Id id = gui::id_from_str("tessaphon dock host registration");
  return id;
}

}  // namespace

void set_host_registration(gui::Context& ctx, HostRegistration registration) {
  ctx.data_insert(registration_id(), registration);
}

void clear_host_registration(gui::Context& ctx) { (void)ctx.data_take<HostRegistration>(registration_id()); }

HostRegistration host_registration(gui::Context& ctx) {
  return ctx.data_get<HostRegistration>(registration_id()).value_or(HostRegistration{});
}

}  // namespace tessaphon::ui_panels
