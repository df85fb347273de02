# Run by CTest before the tests (from the include file strandle_test_groups()
# writes): lists the tests of one GoogleTest binary and registers them in
# groups of at most STRANDLE_TEST_GROUP_SIZE tests to a process: a large suite
# in parts of its own, small suites that follow each other together. Starting
# a sanitised test process costs far more than most tests (about a second of
# loading and relocating the libraries); each group's output still names every
# test with its result.
#
# Expects STRANDLE_TEST_EXECUTABLE, STRANDLE_TEST_PREFIX, STRANDLE_TEST_WORKING_DIR,
# STRANDLE_TEST_ENVIRONMENT, STRANDLE_TEST_GROUP_SIZE, STRANDLE_TEST_LIST_FILE and
# STRANDLE_TEST_SETTINGS_FILE (the file that set them).

if(NOT EXISTS "${STRANDLE_TEST_EXECUTABLE}")
  add_test("${STRANDLE_TEST_PREFIX}_NOT_BUILT" "${STRANDLE_TEST_PREFIX}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${STRANDLE_TEST_LIST_FILE}" OR
   NOT "${STRANDLE_TEST_LIST_FILE}" IS_NEWER_THAN "${STRANDLE_TEST_EXECUTABLE}" OR
   NOT "${STRANDLE_TEST_LIST_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}" OR
   NOT "${STRANDLE_TEST_LIST_FILE}" IS_NEWER_THAN "${STRANDLE_TEST_SETTINGS_FILE}")
  # Listing a test binary on a loaded machine can take many seconds.
  execute_process(
    COMMAND "${STRANDLE_TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${STRANDLE_TEST_WORKING_DIR}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listingErrors
    RESULT_VARIABLE status
    TIMEOUT 600)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${STRANDLE_TEST_EXECUTABLE} failed (${status}):\n"
                        "${listing}\n${listingErrors}")
  endif()

  set(script "")
  # Registers one process for the filter, named "<prefix>/<label>".
  macro(_strandle_add label filter)
    set(name "${STRANDLE_TEST_PREFIX}/${label}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${STRANDLE_TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${STRANDLE_TEST_WORKING_DIR}]==] "
      "ENVIRONMENT [==[${STRANDLE_TEST_ENVIRONMENT}]==])\n")
  endmacro()

  # Gathers each suite's tests, in the order listed.
  set(suites "")
  set(suite "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      # Disabled tests are not run (GoogleTest skips them in a filter too).
      if(NOT suite MATCHES "^DISABLED_")
        list(APPEND suites "${suite}")
        set(tests_${suite} "")
      else()
        set(suite "")
      endif()
    elseif(NOT suite STREQUAL "" AND line MATCHES "^  ([A-Za-z0-9_/]+)")
      set(test "${CMAKE_MATCH_1}")
      if(NOT test MATCHES "^DISABLED_")
        list(APPEND tests_${suite} "${suite}.${test}")
      endif()
    endif()
  endforeach()

  # A suite of a group's size or more runs in parts of its own ("<Suite>#<part>"); smaller
  # suites that follow each other share a process ("<SuiteA>+<SuiteB>").
  set(packed "")
  set(packedFilter "")
  set(packedSize 0)
  macro(_strandle_flush_packed)
    if(packedSize GREATER 0)
      list(JOIN packed "+" label)
      list(JOIN packedFilter ":" filter)
      _strandle_add("${label}" "${filter}")
    endif()
    set(packed "")
    set(packedFilter "")
    set(packedSize 0)
  endmacro()
  foreach(suite IN LISTS suites)
    list(LENGTH tests_${suite} count)
    if(count EQUAL 0)
      continue()
    endif()
    if(count GREATER_EQUAL STRANDLE_TEST_GROUP_SIZE)
      set(part 0)
      set(group "")
      set(groupSize 0)
      foreach(test IN LISTS tests_${suite})
        list(APPEND group "${test}")
        math(EXPR groupSize "${groupSize} + 1")
        if(groupSize EQUAL STRANDLE_TEST_GROUP_SIZE)
          math(EXPR part "${part} + 1")
          list(JOIN group ":" filter)
          _strandle_add("${suite}#${part}" "${filter}")
          set(group "")
          set(groupSize 0)
        endif()
      endforeach()
      if(groupSize GREATER 0)
        math(EXPR part "${part} + 1")
        list(JOIN group ":" filter)
        _strandle_add("${suite}#${part}" "${filter}")
      endif()
      continue()
    endif()
    math(EXPR after "${packedSize} + ${count}")
    if(after GREATER STRANDLE_TEST_GROUP_SIZE)
      _strandle_flush_packed()
    endif()
    list(APPEND packed "${suite}")
    list(APPEND packedFilter "${suite}.*")
    math(EXPR packedSize "${packedSize} + ${count}")
  endforeach()
  _strandle_flush_packed()
  if(script STREQUAL "")
    set(script "add_test([==[${STRANDLE_TEST_PREFIX}_HAS_NO_TESTS]==] [==[${STRANDLE_TEST_PREFIX}_HAS_NO_TESTS]==])\n")
  endif()
  file(WRITE "${STRANDLE_TEST_LIST_FILE}" "${script}")
endif()

include("${STRANDLE_TEST_LIST_FILE}")
