# picrova_discover_suites(<target>): at test time CTest asks the test program
# for its suites and adds one test per suite ("core_tests:TFile"). One process
# per suite instead of one per case keeps a sanitizer build's start-up cost
# (a large binary, an offscreen QApplication) from dominating the run.
# An optional second argument is the seconds a suite may take (600 else).
function(picrova_discover_suites target)
  set(timeout 600)
  if(ARGC GREATER 1)
    set(timeout ${ARGV1})
  endif()
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(template [==[
set(exe "$<TARGET_FILE:@target@>")
if(NOT EXISTS "${exe}")
  add_test("@target@:NOT_BUILT" "${exe}")
  return()
endif()
execute_process(COMMAND "${exe}" --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  add_test("@target@:LISTING_FAILED" "${exe}" --gtest_list_tests)
  return()
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    add_test("@target@:${suite}" "${exe}" "--gtest_filter=${suite}.*" --gtest_brief=1)
    set_tests_properties("@target@:${suite}" PROPERTIES TIMEOUT @timeout@)
  endif()
endforeach()
]==])
  # @target@ is filled in here, the generator expression by file(GENERATE).
  string(CONFIGURE "${template}" content @ONLY)
  file(GENERATE OUTPUT "${script}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
