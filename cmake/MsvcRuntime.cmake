# What a Microsoft-ABI build links instead of a compiler's runtime: import
# libraries for the system DLLs made from the lists in platform/msvc/imports,
# and the project's own start-up code and allocation operators
# (platform/msvc/runtime), one static library for DLLs and one for programs.
# No default libraries: every import is named here.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
add_link_options("LINKER:/nodefaultlib")

set(msvc_dir ${PROJECT_SOURCE_DIR}/platform/msvc)
set(msvc_import_libs)
foreach(dll kernel32 user32 msvcrt)
  set(lib ${CMAKE_BINARY_DIR}/lib/${dll}.lib)
  add_custom_command(OUTPUT ${lib}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/lib
                     COMMAND ${PLUGINS_DLLTOOL} -m i386 -k -d ${msvc_dir}/imports/${dll}.def -l ${lib}
                     DEPENDS ${msvc_dir}/imports/${dll}.def
                     COMMENT "Import library for ${dll}.dll")
  list(APPEND msvc_import_libs ${lib})
endforeach()
add_custom_target(msvc_import_libraries DEPENDS ${msvc_import_libs})

add_library(msvc_system INTERFACE)
add_dependencies(msvc_system msvc_import_libraries)
target_link_libraries(msvc_system INTERFACE ${msvc_import_libs})

set(msvc_runtime_sources ${msvc_dir}/runtime/startup.cpp ${msvc_dir}/runtime/allocation.cpp
                          ${msvc_dir}/runtime/stack_probe.cpp)
add_library(msvc_dll_runtime STATIC ${msvc_runtime_sources} ${msvc_dir}/runtime/dll_entry.cpp)
add_library(msvc_program_runtime STATIC ${msvc_runtime_sources} ${msvc_dir}/runtime/program_entry.cpp)
foreach(runtime msvc_dll_runtime msvc_program_runtime)
  target_include_directories(${runtime} PRIVATE ${PROJECT_SOURCE_DIR}/platform/include)
  target_link_libraries(${runtime} PUBLIC msvc_system)
endforeach()
target_link_options(msvc_dll_runtime INTERFACE "LINKER:/entry:_DllMainCRTStartup")
target_link_options(msvc_program_runtime INTERFACE "LINKER:/entry:mainCRTStartup" "LINKER:/subsystem:console")
# A DLL with nothing to do on attach and detach (the stand-in host libraries).
add_library(msvc_default_dll_main STATIC ${msvc_dir}/runtime/dll_main_default.cpp)
target_include_directories(msvc_default_dll_main PRIVATE ${PROJECT_SOURCE_DIR}/platform/include)
