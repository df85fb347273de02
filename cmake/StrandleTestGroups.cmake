# Run by CTest before the tests (from the include file strandle_test_groups()
# writes): lists the tests of one GoogleTest binary and registers them in
# groups, each test suite in one process, at most STRANDLE_TEST_GROUP_SIZE
# tests to a process. Starting a sanitised test process costs far more than
# most tests; each group's output still names every test with its result.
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
  set(suite "")
  set(group "")
  set(groupSize 0)
  set(part 0)
  # Registers the tests gathered for `suite`; `last` is 1 when the suite ends here.
  macro(_strandle_flush last)
    if(groupSize GREATER 0)
      if(part EQUAL 0 AND ${last} EQUAL 1)
        set(filter "${suite}.*")
        set(name "${STRANDLE_TEST_PREFIX}/${suite}")
      else()
        math(EXPR part "${part} + 1")
        list(JOIN group ":" filter)
        set(name "${STRANDLE_TEST_PREFIX}/${suite}#${part}")
      endif()
      string(APPEND script
        "add_test([==[${name}]==] [==[${STRANDLE_TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${STRANDLE_TEST_WORKING_DIR}]==] "
        "ENVIRONMENT [==[${STRANDLE_TEST_ENVIRONMENT}]==])\n")
      set(group "")
      set(groupSize 0)
    endif()
  endmacro()

  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
      _strandle_flush(1)
      set(suite "${CMAKE_MATCH_1}")
      set(part 0)
    elseif(NOT suite STREQUAL "" AND line MATCHES "^  ([A-Za-z0-9_/]+)")
      set(test "${CMAKE_MATCH_1}")
      # Disabled tests are not run (GoogleTest skips them in a filter too).
      if(NOT test MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
        list(APPEND group "${suite}.${test}")
        math(EXPR groupSize "${groupSize} + 1")
        if(groupSize EQUAL STRANDLE_TEST_GROUP_SIZE)
          _strandle_flush(0)
        endif()
      endif()
    endif()
  endforeach()
  _strandle_flush(1)
  if(script STREQUAL "")
    set(script "add_test([==[${STRANDLE_TEST_PREFIX}_HAS_NO_TESTS]==] [==[${STRANDLE_TEST_PREFIX}_HAS_NO_TESTS]==])\n")
  endif()
  file(WRITE "${STRANDLE_TEST_LIST_FILE}" "${script}")
endif()

include("${STRANDLE_TEST_LIST_FILE}")
