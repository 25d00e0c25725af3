# Precompiled headers: the standard library headers most sources include,
# parsed once per target instead of once per source file.
#
#   velunor_precompile(<target> [TEST] [HEADERS <header>...])
#
# gives <target> a precompiled header of the standard headers below; TEST
# adds GoogleTest. The Qt headers that at least two of the target's sources
# include join it too, so a target that uses Qt parses those once as well
# and a target without Qt sees none. HEADERS adds
# headers of the target's own (a test fixture most of its sources include).
# A target of fewer than three sources keeps plain compiles: its precompiled
# header would cost more than it saves. So does a target of unity builds
# (VelunorUnity.cmake) compiled as fewer than VELUNOR_PCH_MIN_UNITS units:
# building the header takes about as long as parsing its text four times.
set(VELUNOR_PCH_MIN_UNITS 5)
set(VELUNOR_PRECOMPILED_STD_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio>
  <cstdlib> <cstring> <filesystem> <fstream> <functional> <map> <memory>
  <mutex> <optional> <set> <sstream> <string> <string_view> <utility> <vector>)

function(velunor_precompile target)
  cmake_parse_arguments(P "TEST" "" "HEADERS" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS 3)
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(scanned "")
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    list(APPEND scanned ${source})
  endforeach()
  # Qt headers included by two or more of the files.
  set(qt_counts "")
  foreach(file IN LISTS scanned)
    file(STRINGS ${file} lines REGEX "^#include <Q[A-Za-z]+>")
    list(REMOVE_DUPLICATES lines)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include (<Q[A-Za-z]+>).*" "\\1" header "${line}")
      list(APPEND qt_counts ${header})
    endforeach()
  endforeach()
  set(qt_headers "")
  set(seen "")
  foreach(header IN LISTS qt_counts)
    if(header IN_LIST seen)
      if(NOT header IN_LIST qt_headers)
        list(APPEND qt_headers ${header})
      endif()
    else()
      list(APPEND seen ${header})
    endif()
  endforeach()
  # Every source of the target sees the Qt headers (through the precompiled
  # header, or through the unity batch of a source that includes them):
  # without Qt's keyword macros (slots, signals, emit) a source that never
  # included Qt keeps its own names (Q_SLOTS and Q_EMIT stand for them in Qt
  # code).
  if(qt_headers)
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  endif()
  if(VELUNOR_UNITY_BUILD)
    velunor_unity_units(${target} ${count} units)
    if(units LESS VELUNOR_PCH_MIN_UNITS)
      return()
    endif()
  endif()
  set(headers ${VELUNOR_PRECOMPILED_STD_HEADERS})
  if(P_TEST)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  list(SORT qt_headers)
  target_precompile_headers(${target} PRIVATE ${headers} ${qt_headers} ${P_HEADERS})
endfunction()
