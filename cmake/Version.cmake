# The project version (project() in CMakeLists.txt) for the sources, as the
# header project_version.h of the target project_version, and for Windows
# files, as a version resource.
configure_file(${CMAKE_CURRENT_LIST_DIR}/project_version.h.in
               ${CMAKE_BINARY_DIR}/generated/project_version.h @ONLY)
add_library(project_version INTERFACE)
target_include_directories(project_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

# A version resource for a module or program built for Windows: the project's
# name and version, the file's own name and `description`. It is a resource
# script of its own beside the module's, whose resources it leaves as they
# are. Other builds carry none.
function(plugins_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(PLUGINS_FILE_TYPE "VFT_APP")
    set(suffix ${CMAKE_EXECUTABLE_SUFFIX})
  else()
    set(PLUGINS_FILE_TYPE "VFT_DLL")
    get_target_property(suffix ${target} SUFFIX)
  endif()
  set(PLUGINS_INTERNAL_NAME ${target})
  set(PLUGINS_FILE_NAME ${target}${suffix})
  set(PLUGINS_FILE_DESCRIPTION ${description})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${script} @ONLY)
  target_sources(${target} PRIVATE ${script})
endfunction()

# `out` = the text of string `id` in the string table of resource script `rcfile`,
# so that a module's version resource describes it in its own words.
function(plugins_resource_string out rcfile id)
  file(STRINGS ${rcfile} lines REGEX "^[ \t]*${id},[ \t]*\"")
  list(LENGTH lines count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${rcfile} has no single string ${id}")
  endif()
  string(REGEX REPLACE "^[ \t]*${id},[ \t]*\"([^\"]*)\".*$" "\\1" text "${lines}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
