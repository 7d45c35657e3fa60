# tessaphon_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One static library `tessaphon_<name>` per folder, public headers under include/.
# Without SOURCES the library is headers only (an interface library).
function(tessaphon_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    add_library(tessaphon_${name} INTERFACE)
    target_include_directories(tessaphon_${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(tessaphon_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(tessaphon_${name} STATIC ${ARG_SOURCES})
  target_include_directories(tessaphon_${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(tessaphon_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# tessaphon_tests(<name> SOURCES ... [DEPS ...])
# The one test executable of a library, `tessaphon_<name>_tests`, its cases registered with ctest.
# Tests run with the library folder as working directory, so tests/data/ is reachable by a relative
# path (an absolute one would differ between clones and defeat the compiler cache).
function(tessaphon_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(target tessaphon_${name}_tests)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_definitions(${target} PRIVATE TESSAPHON_TEST_DATA="tests/data")
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# tessaphon_embed(<target> <file> <namespace> <function>)
# Compiles the bytes of <file> into <target> behind `std::span<const unsigned char> <function>()`.
function(tessaphon_embed target file namespace function)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${function}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DNAMESPACE=${namespace} -DSYMBOL=${function}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
