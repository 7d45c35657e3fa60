#include "tessaphon/base/thread_name.hpp"

#include <pthread.h>
#include <unistd.h>

#include <string>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::base {

namespace {
// The kernel keeps 16 bytes with the terminating zero.
constexpr std::size_t kKernelNameBytes = 15;

thread_local std::string t_name;
thread_local bool t_named = false;
}  // namespace

void set_current_thread_name(std::string_view name) {
  t_name.assign(name);
  t_named = true;
  std::size_t cut = is_valid_utf8(name) ? floor_char_boundary(name, kKernelNameBytes)
                                        : std::min(name.size(), kKernelNameBytes);
  std::string kernel_name(name.substr(0, cut));
  pthread_setname_np(pthread_self(), kernel_name.c_str());
}

std::string_view current_thread_name() {
  if (t_named) return t_name;
  return gettid() == getpid() ? std::string_view("main") : std::string_view("?");
}

}  // namespace tessaphon::base
