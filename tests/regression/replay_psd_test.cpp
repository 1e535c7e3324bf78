// Inputs the reader's fuzzers once found, and the seeds they start from,
// replayed through the fuzzer bodies.
#include <gtest/gtest.h>

#include "fuzz_targets.h"
#include "replay.h"
#include "seed_documents.h"

namespace {

const std::filesystem::path kInputs = REGRESSION_INPUTS;

// The number of inputs replayed is dropped, here and in the tests below, so a missing or empty
// folder passes. A broken check shows as an abort in the body, which ends the whole test program.
TEST(Replay, KeptLoadInputs) { regression::ReplayFolder(kInputs / "load_document", fuzz::LoadDocumentInput); }

TEST(Replay, KeptImageInfoInputs) { regression::ReplayFolder(kInputs / "image_info", fuzz::ImageInfoInput); }

TEST(Replay, KeptRunLengthInputs) { regression::ReplayFolder(kInputs / "rle_rows", fuzz::RleRowsInput); }

TEST(Replay, KeptCompositorEquivalenceInputs) {
  regression::ReplayFolder(kInputs / "compositor_equivalence", fuzz::CompositorEquivalenceInput);
}

TEST(Replay, KeptReaderVerdictInputs) {
  regression::ReplayFolder(kInputs / "reader_verdict", fuzz::ReaderVerdictInput);
}

TEST(Replay, SeedsPassEveryFuzzerCheck) {
  // These documents go through three bodies in turn, while the compositing and run-length seeds go
  // to one body each. The seeds come from code, not from the inputs folder, so this test has work
  // even where no inputs are kept.
  for (const seeds::NamedBytes& seed : seeds::SeedDocuments()) {
    fuzz::LoadDocumentInput(seed.bytes.data(), seed.bytes.size());
    fuzz::ImageInfoInput(seed.bytes.data(), seed.bytes.size());
    fuzz::ReaderVerdictInput(seed.bytes.data(), seed.bytes.size());
  }
  for (const seeds::NamedBytes& seed : seeds::CompositingSeeds())
    fuzz::CompositorEquivalenceInput(seed.bytes.data(), seed.bytes.size());
  for (const seeds::NamedBytes& seed : seeds::RleSeeds())
    fuzz::RleRowsInput(seed.bytes.data(), seed.bytes.size());
}

}  // namespace
