// The ids of the reader module's string table (psd.rc).
#pragma once

// String table ids.
enum : unsigned {
  kTextCopyright = 1,
  kTextAuthor = 2,
  kTextShortName = 3,    // "PSD"
  kTextLongName = 4,     // "PSD I/O"
  kTextUnsupported = 5,  // "Unsupported PSD Image File"
};

