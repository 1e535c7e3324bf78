// The input operands of info, load and filter as the command runs them:
// @LIST becomes the paths the list names (list_file.h), and on Windows, where
// the command shell leaves wildcards to the program, a pattern becomes the
// files it matches, in name order (name_pattern.h). Other operands, the
// output of load and filter among them, and option values stay as typed.
// All of it happens before the first file is read, so a pattern or list that
// names nothing costs nothing.
#pragma once

#include "commands/args.h"

// Replaces the inputs in `options->positional` by what they name; answers the
// exit status: 0, else 1 after a line for each operand that names no file,
// or 2 when what was to be one input names several, or standard input is
// to be read twice (@- given twice, or @- with the input -).
int ExpandInputOperands(Options* options);
