/*
 * Repeats a run with rising fault numbers and takes the report file as the sign that a fault
 * happened, so the first number whose run leaves none is also the count of faults.
 */
#include "fault_sweep.h"

#include <gtest/gtest.h>

#include <filesystem>

const std::vector<unsigned char> kEarlierOutput{'e', 'a', 'r', 'l', 'i', 'e', 'r'};

std::string OneLine(const std::string& text) {
  // Without a line feed `end + 1` wraps to 0, which equals the size for empty text alone, and that
  // gives "" too.
  const size_t end = text.find('\n');
  return end + 1 == text.size() ? text.substr(0, end) : "";
}

int SweepFaults(const std::vector<std::string>& args, const std::string& preload,
                const Environment& fixed, const char* numberVariable, const char* reportVariable,
                const std::function<void()>& prepare, const std::function<void(const RunResult&)>& check) {
  ScratchDir reports;
  const std::string report = reports.File("failed");
  constexpr int kMostRuns = 5000;  // a guard: every sweep here ends far sooner
  for (int fault = 0; fault < kMostRuns; ++fault) {
    prepare();
    // A report left from the run before would pass for this run's and keep the loop going.
    std::filesystem::remove(report);
    Environment environment = fixed;
    environment.insert(environment.end(), {{"LD_PRELOAD", preload},
                                           {numberVariable, std::to_string(fault)},
                                           {reportVariable, report}});
    const RunResult run = RunPlughost(args, environment);
    SCOPED_TRACE("fault " + std::to_string(fault) + ": " + run.err);
    check(run);
    if (!std::filesystem::exists(report)) return fault;
  }
  ADD_FAILURE() << "no end after " << kMostRuns << " runs";
  return kMostRuns;
}
