tessaphon_bench(keymap_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/keymap_bench.cpp
  DEPS tessaphon_keymap tessaphon_counting_allocator)
