// The entry point of a program of the Microsoft-ABI build (the test drivers):
// the C runtime's arguments, static construction, main, static destruction.
#include <cstdlib>

#include "startup.h"

struct StartupInfo {
  int newMode;
};
extern "C" __declspec(dllimport) int __cdecl __getmainargs(int* argc, char*** argv, char*** env,
                                                           int expandWildcards, StartupInfo* info);

int main(int argc, char** argv);

extern "C" void __cdecl mainCRTStartup() {
  int argc = 0;
  char** argv = nullptr;
  char** env = nullptr;
  StartupInfo info = {0};
  __getmainargs(&argc, &argv, &env, 0, &info);
  msvc_runtime::RunInitializers();
  const int status = main(argc, argv);
  msvc_runtime::RunExitFunctions();
  std::exit(status);
}
