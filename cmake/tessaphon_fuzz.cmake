# Fuzz entry points: files defining LLVMFuzzerTestOneInput under a library's fuzz/ folder.
#
# Every build replays each entry point over its seeds, fuzz/corpus/<name>/, plus seeded mutations
# as an ordinary test. A build configured with TESSAPHON_FUZZ=ON (build-fuzz/, see scripts/fuzz)
# also compiles all code with edge coverage, AddressSanitizer and UndefinedBehaviorSanitizer, and
# links a persistent afl-fuzz driver per entry point.
option(TESSAPHON_FUZZ "Build the fuzz entry points for afl-fuzz, with sanitizers" OFF)

set(TESSAPHON_FUZZ_DRIVERS ${CMAKE_CURRENT_LIST_DIR}/../libs/base/testing/fuzz)
set(TESSAPHON_FUZZ_TARGETS ${CMAKE_BINARY_DIR}/fuzz_targets.tsv)

if(TESSAPHON_FUZZ)
  find_file(TESSAPHON_AFL_RUNTIME afl-compiler-rt.o PATHS /usr/lib/afl /usr/local/lib/afl
            REQUIRED NO_DEFAULT_PATH)
  # Every undefined behaviour aborts, so the fuzzer sees it as a crash.
  add_compile_options(-fsanitize-coverage=trace-pc -fsanitize=address,undefined
                      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Only the fuzz programs link the coverage hook that the instrumented code calls, so this
  # build makes those programs and nothing else.
  add_library(tessaphon_fuzz_edges OBJECT ${TESSAPHON_FUZZ_DRIVERS}/afl_edges.cpp)
  file(WRITE ${TESSAPHON_FUZZ_TARGETS} "")
endif()

# tessaphon_fuzz(<library> <name> SOURCES ... DEPS ... [MUTATIONS n])
# The test `<library>_fuzz_<name>` replays the seeds of fuzz/corpus/<name>/ and `n` mutations
# (20000 unless given); with TESSAPHON_FUZZ, `<library>_afl_<name>` is the program afl-fuzz runs,
# with fuzz/<name>.dict as its dictionary.
function(tessaphon_fuzz library name)
  cmake_parse_arguments(ARG "" "MUTATIONS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_MUTATIONS)
    set(ARG_MUTATIONS 20000)
  endif()
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
  set(replay ${library}_fuzz_${name})
  add_executable(${replay} ${ARG_SOURCES} ${TESSAPHON_FUZZ_DRIVERS}/replay_main.cpp)
  target_link_libraries(${replay} PRIVATE ${ARG_DEPS})
  if(TESSAPHON_FUZZ)
    target_link_libraries(${replay} PRIVATE tessaphon_fuzz_edges ${TESSAPHON_AFL_RUNTIME})
  endif()
  add_test(NAME ${replay} COMMAND ${replay} ${corpus} ${ARG_MUTATIONS})
  set_tests_properties(${replay} PROPERTIES TIMEOUT 120)
  if(TESSAPHON_FUZZ)
    set(afl ${library}_afl_${name})
    add_executable(${afl} ${ARG_SOURCES} ${TESSAPHON_FUZZ_DRIVERS}/afl_main.cpp)
    target_link_libraries(${afl} PRIVATE ${ARG_DEPS} tessaphon_fuzz_edges ${TESSAPHON_AFL_RUNTIME})
    # name, program target, program path, seeds, dictionary: what scripts/fuzz reads.
    file(APPEND ${TESSAPHON_FUZZ_TARGETS}
         "${name}\t${afl}\t${CMAKE_CURRENT_BINARY_DIR}/${afl}\t${corpus}\t${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}.dict\n")
  endif()
endfunction()
