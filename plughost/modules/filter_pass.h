// One pass of the contrast filter module over a 16-bit RGBA storage, through
// the host's filter protocol, with plughost's window as the host window.
#pragma once

#include "commands/args.h"
#include "commands/outcome.h"
#include "host/bmm.h"
#include "modules/settings_block.h"

// Loads the filter module, hands it `block` and runs its pass over
// `storage`. `saved`, when not null, receives the block the filter answers
// afterwards. A failure's status is 1, or 130 when the pass was interrupted,
// and its line names `subject`, the file the pass is for (or the module);
// running out of memory throws std::bad_alloc (outcome.h).
Outcome RunFilterPass(const Options& options, const std::string& subject, const unsigned char* block,
                      BitmapStorage* storage, unsigned char* saved);
