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

# snaplore_gtest(NAME SOURCES ... LIBS ...)
# One GoogleTest binary. Natively each case becomes a ctest test; under Wine the
# binary runs as one test, since every start of Wine costs a second or two.
function(snaplore_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${SNAPLORE_GTEST_MAIN})
  target_compile_definitions(${name} PRIVATE
    SNAPLORE_TEST_DATA="${SNAPLORE_TEST_DATA}"
    SNAPLORE_SHARED_FIXTURES="${SNAPLORE_SHARED_FIXTURES}")
  # Every test has a time limit; a binary may set a tighter or looser one after this.
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES TIMEOUT 120)
  endif()
endfunction()
