// The reader's identity and text operations and the operations it answers
// with fixed values.
#include "common/module_entry.h"
#include "psd/module_text.h"
#include "psd/psd_reader.h"

PsdReader::PsdReader() : header() {}

PsdReader::~PsdReader() = default;

int PsdReader::ExtensionCount() { return 1; }

// A constant, not from the string table: valid while the module is loaded.
const char* PsdReader::ExtensionText(int /*index*/) { return "psd"; }

const char* PsdReader::LongDescription() { return LoadModuleText(kTextLongName); }

const char* PsdReader::ShortDescription() { return LoadModuleText(kTextShortName); }

const char* PsdReader::AuthorText() { return LoadModuleText(kTextAuthor); }

const char* PsdReader::CopyrightText() { return LoadModuleText(kTextCopyright); }

unsigned int PsdReader::VersionNumber() { return 100; }

int PsdReader::CapabilityFlags() { return 5; }

int PsdReader::Operation12(DWORD /*first*/, DWORD /*second*/) { return 1; }

int PsdReader::Operation13() { return 1; }

int PsdReader::Operation14(DWORD /*word*/) { return 1; }

int PsdReader::Operation15(DWORD /*word*/) { return 1; }
