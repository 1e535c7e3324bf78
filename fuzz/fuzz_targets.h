// The bodies of the fuzzers: one per entry point of the reader and filter,
// one that sets the reader's compositor forms against each other, and one
// that sets plughost's reading of a document against the reader's. Each
// takes one input, runs it through the code under test against the stand-in
// host, checks what must hold for every input (one report per refusal,
// nothing left alive, nothing written outside a storage, a decoder or a
// compositor that agrees with a plain reference) and aborts when it does not.
// The libFuzzer executables call them, and the regression tests replay the
// kept inputs through the same functions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The whole load of a document from memory: header, sections, channel data,
// merged image and compositing into a stand-in storage.
int LoadDocumentInput(const uint8_t* data, size_t size);

// The whole load three times, banded on wide lanes, banded on two lanes and
// by the per-pixel walk: the same outcome, storage bytes and dissolve draws.
int CompositorEquivalenceInput(const uint8_t* data, size_t size);

// ReadImageInfo on the bytes as a file (an anonymous in-memory file).
int ImageInfoInput(const uint8_t* data, size_t size);

// The run-length channel reader alone, compared with a reference decoder.
int RleRowsInput(const uint8_t* data, size_t size);

// The whole load through the reader and plughost's own reading of the same
// file (plughost/documents/document_facts.h): plughost finds a reason
// exactly when the reader refuses, and of the stage at which it refuses. The
// reader's memory is not at stake: what it allocates is bounded by the
// input's size or the reservation limit.
int ReaderVerdictInput(const uint8_t* data, size_t size);

// The settings block and a filter pass over a small 16-bit bitmap.
int ContrastSettingsInput(const uint8_t* data, size_t size);

// Reports a broken invariant on stderr and aborts.
[[noreturn]] void Fail(const char* what);

// Largest pixel data the fuzzed host reserves: keeps every input fast while
// still letting the seeds' canvases through.
constexpr uint64_t kFuzzReserveLimit = 1u << 20;

}  // namespace fuzz
