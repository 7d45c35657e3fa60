tessaphon_bench(clap_host_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/clap_host_bench.cpp
  DEPS tessaphon_clap_host tessaphon_clap_host_testing)
