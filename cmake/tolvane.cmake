# Build helpers shared by every directory.

# tolvane_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#                  [TIMEOUT <s>] [DISPLAY])
# A GoogleTest executable registered as one CTest test. Unit tests carry the label "unit".
# DISPLAY runs it under an X server of its own, large enough for the window, labelled "e2e".
# xvfb-run -a picks a display number racily, so such tests never run at the same time; and the
# server must not reset when its last client leaves, or the next one cannot connect meanwhile.
function(tolvane_add_test name)
  cmake_parse_arguments(arg "DISPLAY" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(arg_DISPLAY)
    set(default_timeout 180)
    set(default_labels e2e)
    add_test(NAME ${name}
             COMMAND xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x_server)
  else()
    set(default_timeout 120)
    set(default_labels unit)
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT ${default_timeout})
  endif()
  if(NOT arg_LABELS)
    set(arg_LABELS ${default_labels})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT} LABELS "${arg_LABELS}")
endfunction()
