# GoogleTest: Debian's package for the native build; built from source for the cross build.
if(CMAKE_CROSSCOMPILING)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  set(SNAPLORE_GTEST_MAIN GTest::gtest_main GTest::gmock)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
  # Paths that a Windows test binary running under Wine can open.
  set(SNAPLORE_TEST_DATA "Z:${PROJECT_SOURCE_DIR}/tests/data")
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  set(SNAPLORE_GTEST_MAIN GTest::gtest_main GTest::gmock)
  set(SNAPLORE_TEST_DATA "${PROJECT_SOURCE_DIR}/tests/data")
endif()
# The real settings file of a player, when this checkout sits beside one (never required).
get_filename_component(SNAPLORE_SHARED_FIXTURES "${PROJECT_SOURCE_DIR}/../shared/fixtures" ABSOLUTE)
if(CMAKE_CROSSCOMPILING)
  set(SNAPLORE_SHARED_FIXTURES "Z:${SNAPLORE_SHARED_FIXTURES}")
endif()

# Every ctest test has a time limit, so that a hung test fails instead of holding
# up the run: a unit test natively, a whole test binary under Wine (its programs
# share one Wine server, which makes them wait for each other), and a test of a
# window, under Wine or with an X server of its own.
if(CMAKE_CROSSCOMPILING)
  set(SNAPLORE_UNIT_TIMEOUT 240)
else()
  set(SNAPLORE_UNIT_TIMEOUT 120)
endif()
set(SNAPLORE_GUI_TIMEOUT 240)

# snaplore_gtest(NAME SOURCES ... LIBS ... [TIMEOUT seconds])
# One GoogleTest binary. A TIMEOUT above the default also makes ctest start the
# test early (COST), so that a long test runs beside the short ones. Natively each case becomes a ctest test; under Wine the
# binary runs as one test, since every start of Wine costs a second or two.
# Each binary joins the target tests_DIR of its folder (e.g. tests_pictures) and
# its tests carry the label DIR, so that one folder's tests build and run alone.
function(snaplore_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  set(cost 0)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${SNAPLORE_UNIT_TIMEOUT})
  elseif(T_TIMEOUT GREATER SNAPLORE_UNIT_TIMEOUT)
    set(cost ${T_TIMEOUT})
  endif()
  get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  if(NOT TARGET tests_${folder})
    add_custom_target(tests_${folder})
  endif()
  add_executable(${name} ${T_SOURCES})
  add_dependencies(tests_${folder} ${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${SNAPLORE_GTEST_MAIN})
  target_compile_definitions(${name} PRIVATE
    SNAPLORE_TEST_DATA="${SNAPLORE_TEST_DATA}"
    SNAPLORE_SHARED_FIXTURES="${SNAPLORE_SHARED_FIXTURES}")
  # Every test has a time limit; a binary may set a tighter or looser one after this.
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS ${folder} COST ${cost})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS ${folder} COST ${cost})
  endif()
endfunction()
