// The one line plughost prints when the reader module refuses a document:
// the file and what is wrong in plain words, e.g.
//   bad.psd: not a PSD document (no 8BPS signature)
// What the host's error reporter was told ("code 13") is a detail line of
// --verbose.
#pragma once

#include <string>

#include "commands/outcome.h"

// After ReadInfo or Load on `path` (shown as `shown`) failed with
// `sessionError` (reader_session.h).
// With --verbose the session's own account, the reporter's answer included,
// is printed first.
Outcome ReaderRefusal(const std::string& shown, const std::string& path,
                      const std::string& sessionError);

// What the error reporter was told since its last reset: "code 13",
// "\"Unsupported PSD Image File\"", "a null text", or "not called".
std::string ReporterWasTold();
