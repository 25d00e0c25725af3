# One static library per module folder under src/.
#
#   velunor_module(<name> [GUI] [DEPS <module>...] [LIBS <target>...] [PRIVATE_LIBS <target>...]
#                  [UNITY_SKIP <source>...])
#
# builds velunor_<name> from the folder's *.cpp and, when the folder has a
# gui/ subfolder, velunor_<name>_gui from gui/*.cpp (linking the module and
# Qt Widgets). GUI marks a module that is GUI code throughout: its library
# links Qt Widgets itself and joins the velunor_gui umbrella.
#
# DEPS names the modules below this one whose headers it includes; each must
# have been added already (the top-level list adds them bottom up), so a
# dependency that runs upward stops the configuration.
#
# A module sees only its own headers and those of the modules it links: its
# include root is build/modinc/<name>/, holding one link named like the
# module's folder under src/ (modinc/paint/render/paint -> src/render/paint).
# An include of a module it does not link finds no file.
#
# The sources build in unity batches (VelunorUnity.cmake); UNITY_SKIP names
# those (relative to the folder, gui/ ones included) compiled on their own.
function(velunor_module name)
  cmake_parse_arguments(M "GUI" "" "DEPS;LIBS;PRIVATE_LIBS;UNITY_SKIP" ${ARGN})
  set(target velunor_${name})
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/src ${folder})

  set(root ${CMAKE_BINARY_DIR}/modinc/${name})
  get_filename_component(link_parent ${root}/${relative} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  file(CREATE_LINK ${folder} ${root}/${relative} SYMBOLIC)

  set(dep_targets "")
  foreach(dep IN LISTS M_DEPS)
    if(NOT TARGET velunor_${dep})
      message(FATAL_ERROR "module ${name} links ${dep}, which is not a module below it")
    endif()
    list(APPEND dep_targets velunor_${dep})
  endforeach()

  # A module of headers only (no sources yet) is an interface library.
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    velunor_precompile(${target})
    velunor_unity(${target} SKIP ${M_UNITY_SKIP})
    set(scope PUBLIC)
    target_link_libraries(${target} PRIVATE ${M_PRIVATE_LIBS})
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
    target_link_libraries(${target} INTERFACE ${M_PRIVATE_LIBS})
  endif()
  target_include_directories(${target} ${scope} ${root})
  # The folder the module's sources come from, for the include check.
  set_property(TARGET ${target} PROPERTY VELUNOR_FOLDER ${folder})
  target_link_libraries(${target} ${scope} ${dep_targets} ${M_LIBS})
  if(M_GUI)
    target_link_libraries(${target} ${scope} Qt6::Widgets)
    set_property(GLOBAL APPEND PROPERTY VELUNOR_GUI_TARGETS ${target})
  else()
    set_property(GLOBAL APPEND PROPERTY VELUNOR_NONGUI_TARGETS ${target})
  endif()

  file(GLOB gui_sources CONFIGURE_DEPENDS ${folder}/gui/*.cpp)
  if(gui_sources)
    add_library(${target}_gui STATIC ${gui_sources})
    velunor_precompile(${target}_gui)
    velunor_unity(${target}_gui SKIP ${M_UNITY_SKIP})
    target_link_libraries(${target}_gui PUBLIC ${target} Qt6::Widgets)
    set_property(TARGET ${target}_gui PROPERTY VELUNOR_FOLDER ${folder}/gui)
    set_property(GLOBAL APPEND PROPERTY VELUNOR_GUI_TARGETS ${target}_gui)
  endif()
endfunction()
