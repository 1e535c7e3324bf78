// plughost's exit statuses, as --help and the README list them.
#pragma once

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotSupported = 3;    // a document of a kind the reader does not take
constexpr int kExitInterrupted = 130;   // as a shell reports a process ended by SIGINT
