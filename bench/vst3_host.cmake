tessaphon_bench(vst3_host_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vst3_host_bench.cpp
  DEPS tessaphon_vst3_host tessaphon_vst3_host_testing)
