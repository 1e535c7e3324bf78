// The host's error reporter: with no user to tell, it records what it was
// told for tests and the command-line host, and answers a result from which
// the form of the call can be told.
#include <cstring>

#include "host/standin.h"

namespace {
StandInErrorRecord lastError;  // all zero: no constructor runs
}  // namespace

BMMRES BitmapIO::ProcessImageIOError(BitmapInfo* description, int code) {
  ++lastError.calls;
  lastError.form = kStandInErrorCode;
  lastError.code = code;
  lastError.text[0] = '\0';
  lastError.info = description;
  return static_cast<BMMRES>(kStandInCodeResult + (code & 0x0FFF));
}

BMMRES BitmapIO::ProcessImageIOError(BitmapInfo* description, char* text) {
  ++lastError.calls;
  lastError.form = text ? kStandInErrorText : kStandInErrorNullText;
  lastError.code = 0;
  lastError.text[0] = '\0';
  if (text) {
    std::strncpy(lastError.text, text, sizeof lastError.text - 1);
    lastError.text[sizeof lastError.text - 1] = '\0';
  }
  lastError.info = description;
  return kStandInTextResult;
}

const StandInErrorRecord* StandInLastError() { return &lastError; }

void ResetErrorRecord() { std::memset(&lastError, 0, sizeof lastError); }
