tessaphon_bench(behavior_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/behavior_bench.cpp
                DEPS tessaphon_behavior tessaphon_counting_allocator)
