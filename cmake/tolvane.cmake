# Build helpers shared by every directory.

include(GoogleTest)

# tolvane_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>] [PROCESS | DISPLAY])
# A GoogleTest executable. Each case becomes a CTest test of its own, named <name>.<Suite>.<case>,
# so CTest names the case that failed and runs cases in parallel. TIMEOUT holds for each case.
# Labels say what a test needs:
#   unit     the default: cases that run inside the test process;
#   process  PROCESS: cases that start the real program or a harness, with no display;
#   display  DISPLAY: cases that need an X server. The executable runs as one CTest test under
#            an X server of its own, large enough for the window: one server per case would
#            cost more than the cases. xvfb-run -a picks a display number racily, so such tests
#            never run at the same time; and the server must not reset when its last client
#            leaves, or the next one cannot connect meanwhile.
function(tolvane_add_test name)
  cmake_parse_arguments(arg "PROCESS;DISPLAY" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tolvane_add_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(arg_PROCESS AND arg_DISPLAY)
    message(FATAL_ERROR "tolvane_add_test(${name}): PROCESS and DISPLAY exclude each other")
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)

  if(arg_DISPLAY)
    if(NOT arg_TIMEOUT)
      set(arg_TIMEOUT 180)
    endif()
    add_test(NAME ${name}
             COMMAND xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT} LABELS display
                                            RESOURCE_LOCK x_server)
    return()
  endif()

  if(arg_PROCESS)
    set(label process)
  else()
    set(label unit)
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name}
                       TEST_PREFIX "${name}."
                       DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${arg_TIMEOUT} LABELS ${label})
endfunction()
