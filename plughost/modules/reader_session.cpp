#include "modules/reader_session.h"

#include <cstdio>

#include "host/standin.h"
#include "modules/reader_report.h"
#include "system/system_io.h"

namespace {

// The host's BitmapInfo holds the path, as the module's fopen takes it, in a
// fixed record; a longer path would be cut and name another file.
bool SetDocumentPath(const std::string& path, BitmapInfo* info, std::string* error) {
  std::string narrow, reason;
  if (!ReaderPath(path, sizeof info->path - 1, &narrow, &reason)) {
    *error = path + ": " + reason;
    return false;
  }
  info->SetPath(narrow.c_str());
  return true;
}

}  // namespace

std::string DescribeLastReport(unsigned answer) {
  // Just large enough for a 32-bit answer: 22 characters of text, up to 8 hex digits, the bracket
  // and the final zero make 32.
  char result[32];
  std::snprintf(result, sizeof result, " (reporter answered 0x%04X)", answer);
  if (StandInLastError()->calls == 0) return "the error reporter was not called" + std::string(result);
  return "error reporter was told " + ReporterWasTold() + result;
}

bool ReaderSession::Open(const std::string& path, std::string* error) {
  // The reader goes first, because its code lives in the module closed next.
  reader.Reset(nullptr);
  module.Close();
  modulePath = path;
  if (module.OpenKind(path, kSuperClassBitmapIO, error))
    reader.Reset(static_cast<BitmapIO*>(module.CreateObject(error)));
  if (reader.Get() == nullptr) module.Close();
  return reader.Get() != nullptr;
}

bool ReaderSession::ReadInfo(const std::string& documentPath, BitmapInfo* info,
                             std::string* error) {
  if (!SetDocumentPath(documentPath, info, error)) return false;
  StandInResetBitmapState();
  const BMMRES answer = reader->ReadImageInfo(info);
  if (answer != 0) {
    *error = documentPath + ": " + DescribeLastReport(answer);
    return false;
  }
  return true;
}

StoragePtr ReaderSession::Load(const std::string& documentPath, BitmapInfo* info,
                               std::string* error) {
  if (!SetDocumentPath(documentPath, info, error)) return nullptr;
  StandInResetBitmapState();
  Bitmap bitmap(StandInManager(), nullptr);
  BMMRES status = 0;
  StoragePtr storage(reader->LoadDocument(info, &bitmap, &status));
  // The pointer alone decides success; the status only goes into the message.
  if (storage == nullptr) *error = documentPath + ": " + DescribeLastReport(status);
  return storage;
}
