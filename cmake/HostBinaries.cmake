# The driver build (cmake/mingw-i686-drivers.cmake): the host libraries and
# the modules of the Microsoft-ABI build, copied beside the programs, and the
# host libraries' C functions linked straight from their DLLs. The module
# loader is built here, for the programs' own compiler.
if(NOT PLUGINS_HOST_BIN OR NOT EXISTS ${PLUGINS_HOST_BIN}/bmm.dll)
  message(FATAL_ERROR "PLUGINS_HOST_BIN must name the bin folder of the Microsoft-ABI build")
endif()
set(host_binaries)
foreach(file bmm.dll core.dll flt.dll PSD.bmi Contrast.flt)
  set(copy ${CMAKE_BINARY_DIR}/bin/${file})
  add_custom_command(OUTPUT ${copy}
                     COMMAND ${CMAKE_COMMAND} -E copy ${PLUGINS_HOST_BIN}/${file} ${copy}
                     DEPENDS ${PLUGINS_HOST_BIN}/${file}
                     COMMENT "Copying ${file} of the Microsoft-ABI build")
  list(APPEND host_binaries ${copy})
endforeach()
add_custom_target(host_binaries ALL DEPENDS ${host_binaries})

foreach(lib bmm core flt)
  add_library(${lib} SHARED IMPORTED GLOBAL)
  set_target_properties(${lib} PROPERTIES
    IMPORTED_LOCATION ${CMAKE_BINARY_DIR}/bin/${lib}.dll
    IMPORTED_IMPLIB ${PLUGINS_HOST_BIN}/${lib}.dll
    INTERFACE_INCLUDE_DIRECTORIES ${HOST_INCLUDE})
  target_link_libraries(${lib} INTERFACE platform)
endforeach()
# Stand-ins for the modules' targets, so that programs wait for the copies.
add_custom_target(PSD DEPENDS host_binaries)
add_custom_target(Contrast DEPENDS host_binaries)

add_library(plugin_loader STATIC ${CMAKE_CURRENT_LIST_DIR}/../host/loader/module_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../host/loader/pe_image.cpp)
target_include_directories(plugin_loader PUBLIC ${HOST_INCLUDE})
target_link_libraries(plugin_loader PUBLIC platform PRIVATE common)
plugins_warnings(plugin_loader)
