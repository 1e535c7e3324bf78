// The reader's ReadImageInfo and LoadDocument and the filter's ApplyFilter
// called with the stack 0, 4, 8 and 12 bytes past a 16-byte boundary as the
// call instruction runs. Under Wine every caller is a MinGW program that
// keeps 16 bytes; a host built by Microsoft's compiler keeps only 4. Each
// misaligned call must give what the aligned one gave, to the byte.
#pragma once

#include "fixture.h"

namespace abi {

// `documents` is the folder write_lane_documents filled (documents.txt
// names them), or null: then the reader loads the fixture's small document
// only, which reaches none of the vector mixes.
void RunMisalignedCalls(Fixture& fixture, const char* documents);

}  // namespace abi
