#pragma once
// The per-thread audio-thread mark. The audio device callback sets it on its own thread before it
// renders; the logger, the mix graph and playback read it to keep that thread off any path that
// allocates, locks or waits.

namespace tessaphon::base {

// The calling thread's mark itself, false in every new thread. The mix graph's per-track jobs
// clear it for the length of a job and put it back afterwards.
bool& audio_thread_flag();

void set_audio_thread(bool on);
bool is_audio_thread();

}  // namespace tessaphon::base
