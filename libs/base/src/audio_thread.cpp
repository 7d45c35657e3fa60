#include "tessaphon/base/audio_thread.hpp"

namespace tessaphon::base {

namespace {
thread_local bool t_audio_thread = false;
}  // namespace

bool& audio_thread_flag() { return t_audio_thread; }
void set_audio_thread(bool on) { t_audio_thread = on; }
bool is_audio_thread() { return t_audio_thread; }

}  // namespace tessaphon::base
