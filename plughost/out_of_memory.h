// Running out of memory. Whatever fails for want of memory in plughost (a
// std::bad_alloc from its own strings and buffers, a C library call that
// answers ENOMEM, libpng's or zlib's allocations, a null from the stand-in
// host where only memory can be missing) is thrown as std::bad_alloc and
// caught where the work on one file begins. That file then fails with one
// line, "NAME: out of memory while DOING", its temporary files removed and
// any existing output left as it was, and the command goes on as after any
// other failure. Nothing is ever thrown into a module: the modules report
// their own shortages through the host.
#pragma once

#include <string>

#include "outcome.h"

// What the work on one file is doing, for that line.
class Activity {
 public:
  void Now(const char* doing) { current = doing; }
  const char* Doing() const { return current; }

 private:
  const char* current = "starting";
};

// The failure of the file shown as `name`.
Outcome OutOfMemory(const std::string& name, const char* doing);
