// What the work on one file came to: the exit status, the line to print
// when it failed, and a note to print when it was done.
//
// Running out of memory is one such failure. Whatever fails for want of
// memory in plughost (a std::bad_alloc from its own strings and buffers, a C
// library call that answers ENOMEM, libpng's or zlib's allocations, a null
// from the stand-in host where only memory can be missing) is thrown as
// std::bad_alloc and caught where the work on one file begins. That file then
// fails with one line, "NAME: out of memory while DOING", its temporary files
// removed and any existing output left as it was, and the command goes on as
// after any other failure. Nothing is ever thrown into a module: the modules
// report their own shortages through the host.
#pragma once

#include <string>
#include <utility>

#include "commands/exit_status.h"

struct Outcome {
  Outcome() = default;
  Outcome(int status, std::string message, std::string note = "")
      : status(status), message(std::move(message)), note(std::move(note)) {}

  int status = 0;       // exit_status.h
  std::string message;  // the line to print on a failure
  std::string note;     // on a success, a line for the user (console.h Note), or empty
};

// The failure of the file shown as `name`, which ran out of memory while
// `doing` ("loading the document").
inline Outcome OutOfMemory(const std::string& name, const char* doing) {
  return Outcome{kExitFailure, name + ": out of memory while " + doing};
}
