# Resources: in the Microsoft-ABI build (the only Windows build of the
# modules) llvm-rc compiles the module's resource script; elsewhere rcgen
# turns the same script into a table the platform layer reads.
function(plugins_module_resources target rcfile)
  if(WIN32)
    target_sources(${target} PRIVATE ${rcfile})
  else()
    get_filename_component(name ${rcfile} NAME_WE)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.cpp)
    add_custom_command(OUTPUT ${out}
                       COMMAND rcgen ${rcfile} ${out}
                       DEPENDS rcgen ${rcfile}
                       COMMENT "Generating resource table from ${name}.rc")
    target_sources(${target} PRIVATE ${out})
  endif()
endfunction()

# A plug-in module: a shared library named NAME.SUFFIX with no "lib" prefix,
# built from an object library so that unit tests can link the same objects
# (as the static library NAME_internals) while the module keeps its boundary.
# On Windows the modules are built by the Microsoft-ABI build alone
# (cmake/msvc-i686.cmake), linked by lld-link with the module's .def file
# (its four exports and their ordinals) and the project's own DLL runtime.
function(plugins_module name suffix objects deffile)
  add_library(${name} MODULE $<TARGET_OBJECTS:${objects}>)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".${suffix}")
  get_target_property(libs ${objects} INTERFACE_LINK_LIBRARIES)
  target_link_libraries(${name} PRIVATE ${libs})
  if(PLUGINS_MSVC_ABI)
    target_sources(${name} PRIVATE ${deffile})
    target_link_libraries(${name} PRIVATE msvc_dll_runtime)
  elseif(WIN32)
    message(FATAL_ERROR "${name}: Windows modules come from the Microsoft-ABI build (cmake/msvc-i686.cmake)")
  endif()
  string(TOLOWER ${name} lower)
  add_library(${lower}_internals STATIC $<TARGET_OBJECTS:${objects}>)
  target_link_libraries(${lower}_internals PUBLIC ${libs})
  target_include_directories(${lower}_internals PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
