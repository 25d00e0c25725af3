# Unity builds: a target's sources are compiled a batch at a time, each batch
# one translation unit that includes its sources in turn, so the headers
# they share are parsed, and their inline code instantiated and optimised,
# once per batch instead of once per source. This about halves the build's
# processor time. Configure with -DVELUNOR_UNITY_BUILD=OFF to compile every
# source on its own (a change to one source then rebuilds only that source).
#
#   velunor_unity(<target> [SKIP <source>...])
#
# Sources whose file-local names or macros clash with those of another
# source of the target are compiled on their own: SKIP names them (relative
# to the target's folder), and so does VelunorUnitySkip.cmake, per target
# (relative to the source tree).
include(VelunorUnitySkip)
option(VELUNOR_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(VELUNOR_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")

function(velunor_unity target)
  cmake_parse_arguments(U "" "" "SKIP" ${ARGN})
  if(NOT VELUNOR_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE ${VELUNOR_UNITY_BATCH_SIZE})
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(skip "")
  foreach(source IN LISTS U_SKIP)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    list(APPEND skip ${source})
  endforeach()
  foreach(source IN LISTS VELUNOR_UNITY_SKIP_${target})
    list(APPEND skip ${CMAKE_SOURCE_DIR}/${source})
  endforeach()
  foreach(source IN LISTS skip)
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "velunor_unity(${target}): no source ${source}")
    endif()
    set_source_files_properties(${source} TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
