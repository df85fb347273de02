# Helpers shared by every folder: one static library per src/ folder, one
# GoogleTest binary per tests/ folder.

function(strandle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    # g++ 12 reports false -Wrestrict errors for chained std::string sums at -O2 and above,
    # at -O2 and above false -Wmaybe-uninitialized errors for std::variant values (plist
    # values) copied out of initializer lists and for engaged std::optional values, and at -O3
    # false -Warray-bounds errors inside nlohmann's comparison of JSON values.
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:Release,RelWithDebInfo>>:-Wno-restrict>
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:Release,RelWithDebInfo>>:-Wno-maybe-uninitialized>
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:Release,RelWithDebInfo>>:-Wno-array-bounds>
    # In a unity build a coroutine's frame holding a type of an anonymous namespace looks to
    # g++ as if it came from another file: a false -Wsubobject-linkage.
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>>:-Wno-subobject-linkage>)
endfunction()

# strandle_library(<name> [DEPS <strandle libs>...] [LIBS <other libs>...])
# Builds every .cpp under the calling folder into strandle_<name> (an
# interface library when the folder holds headers only). The DEPS are kept
# for strandle_check_tree().
function(strandle_library name)
  cmake_parse_arguments(A "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set_property(GLOBAL APPEND PROPERTY STRANDLE_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY STRANDLE_DEPS_${name} ${A_DEPS})
  if(NOT sources)
    add_library(strandle_${name} INTERFACE)
    target_include_directories(strandle_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    foreach(dep IN LISTS A_DEPS)
      target_link_libraries(strandle_${name} INTERFACE strandle_${dep})
    endforeach()
    target_link_libraries(strandle_${name} INTERFACE ${A_LIBS})
    return()
  endif()
  # Shared in the sanitizer build so that each test binary stays small and quick to start;
  # static elsewhere, so that the executable and the benchmarks stand alone.
  if(STRANDLE_SHARED)
    add_library(strandle_${name} SHARED ${sources})
  else()
    add_library(strandle_${name} STATIC ${sources})
  endif()
  target_include_directories(strandle_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  foreach(dep IN LISTS A_DEPS)
    target_link_libraries(strandle_${name} PUBLIC strandle_${dep})
  endforeach()
  target_link_libraries(strandle_${name} PUBLIC ${A_LIBS})
  strandle_warnings(strandle_${name})
endfunction()

# Walks the DEPS of `name` depth first; `path` is the chain that led here.
function(_strandle_walk name path)
  list(FIND path ${name} at)
  if(NOT at EQUAL -1)
    list(SUBLIST path ${at} -1 loop)
    list(APPEND loop ${name})
    list(JOIN loop " -> " text)
    message(FATAL_ERROR "The libraries under src/ form a loop: ${text}. They must form a tree "
                        "from main down to base: move what several libraries read below them.")
  endif()
  get_property(done GLOBAL PROPERTY STRANDLE_TREE_DONE_${name})
  if(done)
    return()
  endif()
  get_property(known GLOBAL PROPERTY STRANDLE_LIBRARIES)
  list(FIND known ${name} isKnown)
  if(isKnown EQUAL -1)
    message(FATAL_ERROR "strandle library ${name} is named in DEPS but not defined")
  endif()
  list(APPEND path ${name})
  get_property(deps GLOBAL PROPERTY STRANDLE_DEPS_${name})
  foreach(dep IN LISTS deps)
    _strandle_walk(${dep} "${path}")
  endforeach()
  set_property(GLOBAL PROPERTY STRANDLE_TREE_DONE_${name} TRUE)
endfunction()

# Fails the configuration when a library depends, directly or through
# others, on a library that depends on it, or when a source includes a header
# of a library that its own library does not depend on (which would hide a
# loop from the first check).
function(strandle_check_tree)
  get_property(libraries GLOBAL PROPERTY STRANDLE_LIBRARIES)
  foreach(name IN LISTS libraries)
    _strandle_walk(${name} "")
  endforeach()
  foreach(name IN LISTS libraries)
    _strandle_closure(allowed ${name})
    file(GLOB_RECURSE files ${PROJECT_SOURCE_DIR}/src/${name}/*.h ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
    foreach(file IN LISTS files)
      file(STRINGS ${file} includes REGEX "^#include \"[a-z]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" folder "${line}")
        if(folder IN_LIST libraries AND NOT folder IN_LIST allowed)
          file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${file})
          message(FATAL_ERROR "${where} includes ${folder}/, but ${name} does not depend on "
                              "${folder}: add it to the DEPS of ${name} if that makes no loop, or "
                              "hand ${name} what it needs instead.")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# The closure of the named strandle libraries' DEPS, themselves included.
function(_strandle_closure out)
  set(result)
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo name)
    if(NOT name IN_LIST result)
      list(APPEND result ${name})
      get_property(deps GLOBAL PROPERTY STRANDLE_DEPS_${name})
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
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
  strandle_test_groups(${name}_tests ${name})
endfunction()

# The most tests one test process runs (see cmake/StrandleTestGroups.cmake).
set(STRANDLE_TEST_GROUP_SIZE 16 CACHE STRING "The most tests run in one test process")

# Registers the tests of `target` with CTest when CTest runs, at most
# STRANDLE_TEST_GROUP_SIZE tests per process: a larger suite in parts named
# "<prefix>/<suite>#<part>", smaller suites together as "<prefix>/<suiteA>+<suiteB>".
function(strandle_test_groups target prefix)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(STRANDLE_TEST_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
set(STRANDLE_TEST_PREFIX [==[${prefix}]==])
set(STRANDLE_TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(STRANDLE_TEST_ENVIRONMENT [==[STRANDLE_SOURCE_DIR=${PROJECT_SOURCE_DIR}]==])
set(STRANDLE_TEST_GROUP_SIZE ${STRANDLE_TEST_GROUP_SIZE})
set(STRANDLE_TEST_LIST_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake]==])
set(STRANDLE_TEST_SETTINGS_FILE \"\${CMAKE_CURRENT_LIST_FILE}\")
include([==[${PROJECT_SOURCE_DIR}/cmake/StrandleTestGroups.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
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
