#include "audio_thread_allocations.hpp"

#include <cstdlib>
#include <new>

namespace {

thread_local bool g_counting = false;
thread_local std::size_t g_count = 0;

void* counted(std::size_t size) {
  if (g_counting) ++g_count;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tessaphon::dsp::testing {

AudioThreadScope::AudioThreadScope() {
  g_count = 0;
  g_counting = true;
}

AudioThreadScope::~AudioThreadScope() { g_counting = false; }

std::size_t AudioThreadScope::allocations() const { return g_count; }

}  // namespace tessaphon::dsp::testing
