/*
 * Turns a memory shortage into a failed Outcome with a one-line message.
 */
#include "out_of_memory.h"

#include "exit_status.h"

Outcome OutOfMemory(const std::string& name, const char* doing) {
  return Outcome{kExitFailure, name + ": out of memory while " + doing};
}
