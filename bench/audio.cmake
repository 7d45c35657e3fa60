tessaphon_bench(audio_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/audio_bench.cpp
                DEPS tessaphon_audio tessaphon_host)
tessaphon_bench(audio_read_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/audio_read_bench.cpp
                DEPS tessaphon_audio)
