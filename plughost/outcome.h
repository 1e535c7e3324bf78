// What the work on one file came to: the exit status, the line to print
// when it failed, and a note to print when it was done.
#pragma once

#include <string>
#include <utility>

struct Outcome {
  Outcome() = default;
  Outcome(int status, std::string message, std::string note = "")
      : status(status), message(std::move(message)), note(std::move(note)) {}

  int status = 0;       // exit_status.h
  std::string message;  // the line to print on a failure
  std::string note;     // on a success, a line for the user (console.h Note), or empty
};
