tessaphon_bench(session_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/session_bench.cpp DEPS tessaphon_tssn_format)
