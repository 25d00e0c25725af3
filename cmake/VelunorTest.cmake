# One test executable per module: tests/<folder>/ becomes test_<name>.
#
#   velunor_test(<name> [MODULE <module>] [MAIN <source>] [LIBS <target>...]
#                [UNITY_SKIP <source>...])
#
# builds the folder's *.cpp against velunor_<module> (<module> is <name>
# unless given), its _gui library when the module has one, and GoogleTest.
# A folder with its own test_main.cpp, or a
# shared MAIN source, provides main(); the others use the main that gives
# each test process a settings file of its own (the platform module, below
# the settings store, uses gtest_main). Tests find
# their fixtures in tests/data/<name>/ (VELUNOR_TEST_DATA_DIR) and are
# labelled <name> for ctest -L. The sources build in unity batches
# (VelunorUnity.cmake); UNITY_SKIP names those compiled on their own.
function(velunor_test name)
  cmake_parse_arguments(T "" "MODULE;MAIN" "LIBS;UNITY_SKIP" ${ARGN})
  if(NOT T_MODULE)
    set(T_MODULE ${name})
  endif()
  set(target test_${name})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(own_main FALSE)
  if(T_MAIN OR EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/test_main.cpp)
    set(own_main TRUE)
  elseif(NOT T_MODULE STREQUAL "platform")
    set(own_main TRUE)
    set(T_MAIN ${CMAKE_SOURCE_DIR}/tests/support/settings_test_main.cpp)
  endif()
  add_executable(${target} ${sources} ${T_MAIN})
  velunor_precompile(${target} TEST)
  velunor_unity(${target} SKIP ${T_UNITY_SKIP})
  target_link_libraries(${target} PRIVATE velunor_${T_MODULE} ${T_LIBS} GTest::gmock)
  if(TARGET velunor_${T_MODULE}_gui)
    target_link_libraries(${target} PRIVATE velunor_${T_MODULE}_gui)
  endif()
  if(own_main)
    target_link_libraries(${target} PRIVATE GTest::gtest)
  else()
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${target} PRIVATE
    VELUNOR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data/${name}"
    VELUNOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${name} TIMEOUT 300)
endfunction()
