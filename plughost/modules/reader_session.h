// The reader module and one reader object, used the way the host uses them:
// ReadImageInfo to describe a document, LoadDocument to load it into a new
// storage of the stand-in bitmap manager.
#pragma once

#include <string>

#include "host/bmm.h"
#include "modules/module_session.h"
#include "modules/storage_ptr.h"

class ReaderSession {
 public:
  // Loads the reader module and creates a reader, ending any it had first;
  // false with a message, and nothing left loaded.
  bool Open(const std::string& modulePath, std::string* error);
  bool IsOpen() const { return reader.Get() != nullptr; }
  // The module path Open was given, as the --verbose lines name it.
  const std::string& ModulePath() const { return modulePath; }

  // ReadImageInfo on `documentPath`; false with what the reporter was told.
  bool ReadInfo(const std::string& documentPath, BitmapInfo* info, std::string* error);
  // LoadDocument of `documentPath` into a new storage; null with what the
  // reporter was told. `info` receives the document's description.
  StoragePtr Load(const std::string& documentPath, BitmapInfo* info, std::string* error);

 private:
  std::string modulePath;
  ModuleSession module;         // declared first: ends after the reader
  PluginObject<BitmapIO> reader;
};

// What the host's error reporter was told since the last reset, and what it
// answered: "code 13", "\"Unsupported PSD Image File\"", "a null text".
std::string DescribeLastReport(unsigned answer);
