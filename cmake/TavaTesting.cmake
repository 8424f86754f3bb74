# With TAVA_PCH the test programs share one precompiled header: GoogleTest
# and the standard headers most tests include. It is built once, by
# tava_test_pch (an empty program compiled with the tests' flags), and reused
# by every test program.
if(TAVA_PCH)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/tava_test_pch.cpp CONTENT "int main() { return 0; }\n")
  add_executable(tava_test_pch ${CMAKE_CURRENT_BINARY_DIR}/tava_test_pch.cpp)
  target_link_libraries(tava_test_pch PRIVATE tava_foundation GTest::gtest tava_warnings)
  target_compile_options(tava_test_pch PRIVATE ${TAVA_TEST_CODE_OPTIONS})
  target_precompile_headers(tava_test_pch PRIVATE
    <gtest/gtest.h> <atomic> <chrono> <filesystem> <fstream> <functional> <map> <memory> <optional> <regex>
    <set> <sstream> <string> <string_view> <thread> <vector>)
endif()

# tava_add_tests(<prefix> LIBS <libs...>)
# Builds one test executable per *_test.cpp in the calling folder and its subfolders and registers
# it with CTest as <prefix>_<name>. Extra sources shared by the tests of a
# folder go in files that do not end in _test.cpp (listed with SUPPORT).
function(tava_add_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;SUPPORT;LABELS;FIXTURES" ${ARGN})
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src IN LISTS test_sources)
    get_filename_component(name ${src} NAME_WE)
    set(target ${prefix}_${name})
    add_executable(${target} ${src} ${ARG_SUPPORT})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main tava_warnings)
    target_compile_options(${target} PRIVATE ${TAVA_TEST_CODE_OPTIONS})
    if(TAVA_PCH)
      target_precompile_headers(${target} REUSE_FROM tava_test_pch)
    endif()
    add_test(NAME ${target} COMMAND ${target})
    if(TAVA_TEST_ENVIRONMENT)
      set_tests_properties(${target} PROPERTIES ENVIRONMENT "${TAVA_TEST_ENVIRONMENT}")
    endif()
    if(ARG_LABELS)
      set_tests_properties(${target} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    if(ARG_FIXTURES)
      set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
    endif()
  endforeach()
endfunction()
