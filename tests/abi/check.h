// The suite's one checking primitive: a failed check prints what was called
// and what was expected; the summary line and the exit status come from the
// counts.
#pragma once

namespace abi {

// Counts a passed check, or prints "FAIL " and the formatted message.
bool Expect(bool ok, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Prints "N passed, M failed"; answers the program's exit status.
int Summary();

}  // namespace abi

#define CHECK(condition, ...) ::abi::Expect((condition), __VA_ARGS__)
