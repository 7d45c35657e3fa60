tessaphon_bench(dsp_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dsp_bench.cpp DEPS tessaphon_dsp)
tessaphon_bench(dsp_offline_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dsp_offline_bench.cpp DEPS tessaphon_dsp)
