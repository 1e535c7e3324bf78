// The memory log of a batch: with PLUGHOST_MEMORY_LOG=FILE set, each file of
// a batch appends one line to FILE once it is done,
//   INDEX<TAB>PRIVATE<TAB>VIRTUAL<TAB>HEAP<TAB>NAME
// INDEX counting from 1, NAME the input as plughost shows it, PRIVATE the
// process's private bytes, VIRTUAL the bytes of its address space in use
// (reserved or committed) and HEAP the bytes of the heap blocks in use (0
// where the system does not say), so that a long batch can be watched from
// inside for memory that grows. A log that can't be written is said once on
// stderr; the batch and its status are as without it.
#pragma once

#include <cstddef>
#include <string>

constexpr const char* kMemoryLogVariable = "PLUGHOST_MEMORY_LOG";

// Appends the line for the `index`-th input (from 0) when the variable is
// set; allocates nothing when it is not. Throws nothing.
void ReportMemoryAfterFile(size_t index, const std::string& input);

// The figures of that line, measured as each system can
// (memory_report_win32.cpp, memory_report_posix.cpp).
struct MemoryFigures {
  unsigned long long privateBytes = 0;
  unsigned long long virtualBytes = 0;
  unsigned long long heapBytes = 0;
};
MemoryFigures MeasureMemory();
