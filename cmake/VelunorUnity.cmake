# Unity builds: a target's sources are compiled a batch at a time, each batch
# one translation unit that includes its sources in turn, so the headers
# they share are parsed, and their inline code instantiated and optimised,
# once per batch instead of once per source. This about halves the build's
# processor time. Configure with -DVELUNOR_UNITY_BUILD=OFF to compile every
# source on its own (a change to one source then rebuilds only that source).
#
#   velunor_unity(<target> [SKIP <source>...])
#
# The target's sources (those added later in the same folder too) are
# batched in order, VELUNOR_UNITY_BATCH_SIZE at a time. A source whose
# file-local names or macros clash with those of an earlier source of its
# batch is listed in VelunorUnitySkip.cmake as VELUNOR_UNITY_LATER_<target>
# (paths relative to the source tree): those sources are batched after the
# others, among themselves. One that clashes there too is listed as
# VELUNOR_UNITY_APART_<target> and compiled on its own, as are the sources
# SKIP names (relative to the target's folder). A clash of names stops the
# compile; a source that would see a second free function of the name of
# one of its own (an overload taking its calls without a word) is named by
# scripts/unity-check, run as the test unity_check.
include(VelunorUnitySkip)
option(VELUNOR_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(VELUNOR_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")

function(velunor_unity target)
  cmake_parse_arguments(U "" "" "SKIP" ${ARGN})
  if(NOT VELUNOR_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(apart "")
  foreach(source IN LISTS U_SKIP)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
    list(APPEND apart ${source})
  endforeach()
  foreach(source IN LISTS VELUNOR_UNITY_APART_${target})
    list(APPEND apart ${CMAKE_SOURCE_DIR}/${source})
  endforeach()
  set(later "")
  foreach(source IN LISTS VELUNOR_UNITY_LATER_${target})
    list(APPEND later ${CMAKE_SOURCE_DIR}/${source})
  endforeach()
  foreach(source IN LISTS apart later)
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "velunor_unity(${target}): no source ${source}")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY VELUNOR_UNITY_APART ${apart})
  set_property(TARGET ${target} PROPERTY VELUNOR_UNITY_LATER ${later})
  # The batches are made once the folder has added all of the target's sources.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL velunor_unity_batches [[${target}]])")
endfunction()

function(velunor_unity_batches target)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(apart ${target} VELUNOR_UNITY_APART)
  get_target_property(later ${target} VELUNOR_UNITY_LATER)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set(first "")
  set(second "")
  foreach(source IN LISTS sources)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
    if(source IN_LIST apart)
      continue()
    elseif(source IN_LIST later)
      list(APPEND second ${source})
    else()
      list(APPEND first ${source})
    endif()
  endforeach()
  foreach(round IN ITEMS first second)
    set(n 0)
    foreach(source IN LISTS ${round})
      math(EXPR batch "${n} / ${VELUNOR_UNITY_BATCH_SIZE}")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target}
        PROPERTIES UNITY_GROUP ${target}_${round}_${batch})
      math(EXPR n "${n} + 1")
    endforeach()
  endforeach()
endfunction()

# The number of units velunor_unity compiles a target of <count> sources as.
function(velunor_unity_units target count var)
  list(LENGTH VELUNOR_UNITY_LATER_${target} later)
  list(LENGTH VELUNOR_UNITY_APART_${target} apart)
  math(EXPR units "(${count} - ${later} - ${apart} + ${VELUNOR_UNITY_BATCH_SIZE} - 1) / ${VELUNOR_UNITY_BATCH_SIZE}
                   + (${later} + ${VELUNOR_UNITY_BATCH_SIZE} - 1) / ${VELUNOR_UNITY_BATCH_SIZE} + ${apart}")
  set(${var} ${units} PARENT_SCOPE)
endfunction()
