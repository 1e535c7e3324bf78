// Import and export markers of the host's libraries (bmm, core, flt).
#pragma once

#if defined(_WIN32)
#define HOST_EXPORT __declspec(dllexport)
#define HOST_IMPORT __declspec(dllimport)
#else
#define HOST_EXPORT __attribute__((visibility("default")))
#define HOST_IMPORT __attribute__((visibility("default")))
#endif

// A program built with a compiler of another C++ ABI than the host's (MinGW
// on Windows) sees the host's classes as views that call their objects slot
// by slot (host/foreign/); everything else sees them as declared.
#if defined(_WIN32) && !defined(_MSC_VER)
#define HOST_FOREIGN_ABI 1
#endif

#if defined(BUILDING_BMM)
#define BMM_API HOST_EXPORT
#else
#define BMM_API HOST_IMPORT
#endif

#if defined(BUILDING_CORE)
#define CORE_API HOST_EXPORT
#else
#define CORE_API HOST_IMPORT
#endif

#if defined(BUILDING_FLT)
#define FLT_API HOST_EXPORT
#else
#define FLT_API HOST_IMPORT
#endif

// Marks the four functions a plug-in module exports (C naming and calling
// convention). The Microsoft-ABI build exports them through the module's .def
// file alone, which also fixes their ordinals.
#if defined(_WIN32) && defined(_MSC_VER)
#define MODULE_EXPORT extern "C"
#elif defined(_WIN32)
#define MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif
