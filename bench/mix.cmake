tessaphon_bench(mix_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mix_bench.cpp DEPS tessaphon_mix tessaphon_audio tessaphon_tssn_format)
add_dependencies(mix_bench tessaphon-tool)
