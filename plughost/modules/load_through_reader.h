// A document loaded through the reader module, as load and filter take it.
#pragma once

#include "commands/args.h"
#include "commands/outcome.h"
#include "host/bmm.h"
#include "modules/reader_session.h"
#include "modules/storage_ptr.h"
#include "system/input_file.h"

// Opens `reader` on the command's reader module (commands.h) unless it is
// open already (a batch keeps one for all its files), and loads
// `input` through its LoadDocument into `storage`; `info` receives the
// document's description. The reader is the caller's, so that the storage
// can end before the module does. A failure's line is the module's, or the
// refusal of the document (reader_report.h) with its status.
Outcome LoadThroughReader(const Options& options, const InputFile& input, ReaderSession* reader,
                          BitmapInfo* info, StoragePtr* storage);
