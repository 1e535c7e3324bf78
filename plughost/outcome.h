// What the work on one file came to: the exit status, and the line to print
// when it failed.
#pragma once

#include <string>

struct Outcome {
  int status = 0;       // exit_status.h
  std::string message;  // the line to print on a failure
};
