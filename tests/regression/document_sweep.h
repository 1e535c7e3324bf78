// Loads many variants of a document through the reader's host operation and
// checks each: it loads, or it is refused through exactly one report; no
// storage stays alive, no file stays open, no row is touched outside the
// storage, and nothing the load allocated is left behind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "psd_writer.h"

namespace regression {

struct SweepCounts {
  int loads = 0;
  int loaded = 0;
  int refused = 0;
};

// Largest pixel data the sweep's host reserves.
constexpr uint64_t kSweepReserveLimit = 16u << 20;

// One load of `bytes` with the checks above, as gtest failures naming `what`.
// Answers true when the document loaded.
bool CheckedLoad(const psdw::Bytes& bytes, const std::string& what, SweepCounts& counts);

// Calls `visit(what, bytes)` for each variant of a document: `count` seeded
// single-byte mutations, then mutations of the length fields the walk finds:
// all of them, or `fieldLimit` spread evenly over the document when it has
// more. The same name gives the same variants on every run.
typedef std::function<void(const std::string& what, const psdw::Bytes& bytes)> VariantVisitor;
void ForEachMutation(const psdw::Bytes& document, const std::string& name, int count,
                     const VariantVisitor& visit, size_t fieldLimit = SIZE_MAX);

// Prefixes: every length below `everyBelow`, then `spread` lengths evenly
// spaced over the rest. With `parts` above 1, only every `parts`-th of those
// lengths, from the `part`-th on: the parts 0 to parts - 1 together cut at
// every length, each a share of them long and short alike.
void ForEachPrefix(const psdw::Bytes& document, const std::string& name, size_t everyBelow,
                   int spread, const VariantVisitor& visit, size_t part = 0, size_t parts = 1);

}  // namespace regression
