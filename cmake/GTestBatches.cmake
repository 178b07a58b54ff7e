# GoogleTest cases in ctest, a batch of cases per process.
#
# A process per case costs more than most cases (a sanitized start-up is about a quarter of
# a second), so after each link the program's cases are listed and grouped in batches of
# whole suites (small suites together, big ones split). Each batch is one ctest entry,
# "<program>.batch.<suites>", a fixture set-up that runs tools/gtest_batch.sh; each case keeps
# an entry of its own, "Suite.Case", that reports the case's result and output from the file
# the batch left. `ctest -R Suite.Case` runs the case's batch first (ctest adds the set-up).
#
#   pommet_add_test_batches(<target> CASES <n> TIMEOUT <seconds>
#                           [ISOLATE <Suite or Suite.Case>...])
# CASES: the usual cases per batch (a suite of up to half as much again stays whole).
# TIMEOUT: what each case may take, as for a test of its own; the batch stops a case that
# runs longer and goes on with the rest, and ctest's bound on the batch is the sum.
# ISOLATE: cases that need a process of their own (fresh process state); each runs alone
# like a plain test.

if(CMAKE_SCRIPT_MODE_FILE)
  # After the link: write the ctest file of the program's batches.
  cmake_minimum_required(VERSION 3.25)
  execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                  OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${rc}):\n${listing}")
  endif()
  string(REPLACE "," ";" isolate "${ISOLATE}")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")

  set(script "")
  set(batch_cases "")
  set(batch_suites "")
  set(batch_count 0)

  # Writes the entries of the batch gathered so far; `chunk` names a part of a split suite.
  macro(flush_batch chunk)
    if(batch_cases)
      list(GET batch_suites 0 first)
      list(GET batch_suites -1 last)
      set(name "${TARGET}.batch.${first}")
      if(NOT last STREQUAL first)
        string(APPEND name "..${last}")
      endif()
      if(NOT "${chunk}" STREQUAL "")
        string(APPEND name ".${chunk}")
      endif()
      math(EXPR batch_count "${batch_count} + 1")
      list(LENGTH batch_cases k)
      math(EXPR batch_timeout "${k} * ${TIMEOUT} + 60")
      set(dir "${RESULTS}/${batch_count}")
      string(APPEND script "add_test([==[${name}]==] bash [==[${RUNNER}]==] ${TIMEOUT} [==[${PROGRAM}]==] [==[${dir}]==]")
      foreach(case IN LISTS batch_cases)
        string(APPEND script " [==[${case}]==]")
      endforeach()
      string(APPEND script ")\nset_tests_properties([==[${name}]==] PROPERTIES FIXTURES_SETUP [==[${name}]==] TIMEOUT ${batch_timeout})\n")
      set(n 0)
      foreach(case IN LISTS batch_cases)
        string(APPEND script
          "add_test([==[${case}]==] cat [==[${dir}/${n}.txt]==])\n"
          "set_tests_properties([==[${case}]==] PROPERTIES FIXTURES_REQUIRED [==[${name}]==] TIMEOUT 30"
          " FAIL_REGULAR_EXPRESSION [==[^\\[  FAILED  \\]]==] SKIP_REGULAR_EXPRESSION [==[^\\[  SKIPPED \\]]==])\n")
        math(EXPR n "${n} + 1")
      endforeach()
      set(batch_cases "")
      set(batch_suites "")
    endif()
  endmacro()

  # A case alone in its process, like a plain test.
  macro(add_alone case)
    string(APPEND script
      "add_test([==[${case}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${case}]==])\n"
      "set_tests_properties([==[${case}]==] PROPERTIES TIMEOUT ${TIMEOUT} SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
    if(case MATCHES "(^|\\.)DISABLED_")
      string(APPEND script "set_tests_properties([==[${case}]==] PROPERTIES DISABLED TRUE)\n")
    endif()
  endmacro()

  # Gathers one suite's cases (those not alone) into batches.
  macro(add_suite)
    if(suite_cases)
      list(LENGTH suite_cases k)
      list(LENGTH batch_cases have)
      math(EXPR most "${CASES} * 3 / 2")
      math(EXPR together "${have} + ${k}")
      if(together GREATER most)
        flush_batch("")
      endif()
      if(k GREATER most)
        # Split into even parts of about CASES cases.
        math(EXPR parts "(${k} + ${CASES} - 1) / ${CASES}")
        math(EXPR per "(${k} + ${parts} - 1) / ${parts}")
        set(part 1)
        foreach(case IN LISTS suite_cases)
          list(APPEND batch_cases "${case}")
          set(batch_suites "${suite}")
          list(LENGTH batch_cases have)
          if(have EQUAL per)
            flush_batch(${part})
            math(EXPR part "${part} + 1")
          endif()
        endforeach()
        flush_batch(${part})
      else()
        list(APPEND batch_cases ${suite_cases})
        list(APPEND batch_suites "${suite}")
        list(LENGTH batch_cases have)
        if(NOT have LESS CASES)
          flush_batch("")
        endif()
      endif()
    endif()
  endmacro()

  set(suite "")
  set(suite_cases "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #]+)\\.( *#.*)?$")
      add_suite()
      set(suite "${CMAKE_MATCH_1}")
      set(suite_cases "")
    elseif(line MATCHES "^  ([^ #]+)")
      set(case "${suite}.${CMAKE_MATCH_1}")
      if(case MATCHES "(^|\\.)DISABLED_" OR suite IN_LIST isolate OR case IN_LIST isolate)
        add_alone("${case}")
      else()
        list(APPEND suite_cases "${case}")
      endif()
    endif()
  endforeach()
  add_suite()
  flush_batch("")

  file(REMOVE_RECURSE "${RESULTS}")
  file(WRITE "${CTEST_FILE}.new" "${script}")
  file(RENAME "${CTEST_FILE}.new" "${CTEST_FILE}")
  return()
endif()

set(_pommet_batches_script "${CMAKE_CURRENT_LIST_FILE}")

function(pommet_add_test_batches target)
  cmake_parse_arguments(arg "" "CASES;TIMEOUT" "ISOLATE" ${ARGN})
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches_include.cmake")
  string(REPLACE ";" "," isolate "${arg_ISOLATE}")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${ctest_file}"
    COMMAND "${CMAKE_COMMAND}" -D TARGET=${target} -D PROGRAM=$<TARGET_FILE:${target}>
            -D CTEST_FILE=${ctest_file} -D RESULTS=${CMAKE_CURRENT_BINARY_DIR}/results/${target}
            -D RUNNER=${CMAKE_SOURCE_DIR}/tools/gtest_batch.sh -D CASES=${arg_CASES}
            -D TIMEOUT=${arg_TIMEOUT} -D ISOLATE=${isolate}
            -P "${_pommet_batches_script}"
    VERBATIM)
  file(WRITE "${include_file}"
    "if(EXISTS \"${ctest_file}\")\n"
    "  include(\"${ctest_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
