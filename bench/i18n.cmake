find_package(ICU REQUIRED COMPONENTS uc i18n)
tessaphon_bench(i18n_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/i18n_bench.cpp
  DEPS tessaphon_i18n ICU::i18n ICU::uc)
