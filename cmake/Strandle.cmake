# Helpers shared by every folder: one static library per src/ folder, one
# GoogleTest binary per tests/ folder.

function(strandle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    # g++ 12 reports false -Wrestrict errors for chained std::string sums at -O2 and above,
    # and at -O2 false -Wmaybe-uninitialized errors for std::variant values (plist values)
    # copied out of initializer lists.
    $<$<CONFIG:Release,RelWithDebInfo>:-Wno-restrict>
    $<$<CONFIG:RelWithDebInfo>:-Wno-maybe-uninitialized>)
endfunction()

# strandle_library(<name> [DEPS <strandle libs>...] [LIBS <other libs>...])
# Builds every .cpp under the calling folder into strandle_<name>.
function(strandle_library name)
  cmake_parse_arguments(A "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(strandle_${name} STATIC ${sources})
  target_include_directories(strandle_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  foreach(dep IN LISTS A_DEPS)
    target_link_libraries(strandle_${name} PUBLIC strandle_${dep})
  endforeach()
  target_link_libraries(strandle_${name} PUBLIC ${A_LIBS})
  strandle_warnings(strandle_${name})
endfunction()

# strandle_test(<name> [DEPS <strandle libs>...] [LIBS <other libs>...])
# Builds every .cpp under the calling folder into <name>_tests and registers
# its tests with CTest.
function(strandle_test name)
  cmake_parse_arguments(A "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name}_tests ${sources})
  foreach(dep IN LISTS A_DEPS)
    target_link_libraries(${name}_tests PRIVATE strandle_${dep})
  endforeach()
  target_link_libraries(${name}_tests PRIVATE ${A_LIBS} GTest::gtest_main GTest::gmock)
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name}_tests PRIVATE
    STRANDLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    STRANDLE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  strandle_warnings(${name}_tests)
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "STRANDLE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# strandle_bench(<name> [DEPS ...] [LIBS ...]): a Google Benchmark program.
function(strandle_bench name)
  cmake_parse_arguments(A "" "" "DEPS;LIBS" ${ARGN})
  add_executable(${name}_bench ${A_UNPARSED_ARGUMENTS})
  foreach(dep IN LISTS A_DEPS)
    target_link_libraries(${name}_bench PRIVATE strandle_${dep})
  endforeach()
  target_link_libraries(${name}_bench PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  strandle_warnings(${name}_bench)
endfunction()
