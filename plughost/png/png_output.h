// An image written as a PNG into an output (output_file.h), with a progress
// bar for the writing on a terminal and, with --verbose, its size and time.
#pragma once

#include <string>

#include "commands/args.h"
#include "png/png_io.h"
#include "system/output_file.h"

// Opens `output` and writes the image of `shape` into it, its rows taken
// from `rows` (which, refusing, leaves its reason in `error`); the caller
// commits. False with the reason.
bool WritePngOutput(OutputFile* output, const PngShape& shape, const PngRowSource& rows,
                    const Options& options, std::string* error);

// For tests: the variable names a signal (INT, TERM, HUP) that plughost
// raises itself halfway through writing a PNG.
constexpr const char* kSignalWhileWritingVariable = "PLUGHOST_SIGNAL_WHILE_WRITING";
