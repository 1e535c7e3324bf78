/*
 * Runs one input through LoadWithChecks; the empty callback adds nothing further.
 */
#include "checked_load.h"
#include "fuzz_targets.h"

namespace fuzz {

int LoadDocumentInput(const uint8_t* data, size_t size) {
  LoadWithChecks(data, size, [](PsdReader&) {});
  return 0;
}

}  // namespace fuzz
