// The load sequence: header, storage, then the sections in file order, and
// the output-side operations, which write nothing.
//
// Every failure is reported first; then the layer set is released, the
// storage destroyed and, last, the file closed by its holder.
#include <cstdio>
#include <new>

#include "psd/file_holder.h"
#include "psd/file_io.h"
#include "psd/image_type.h"
#include "psd/module_text.h"
#include "psd/psd_reader.h"

namespace {

char* const kNoText = nullptr;

// Channel data is read a row at a time, in pieces of a few kilobytes. A read
// buffer larger than the runtime's default turns tens of thousands of system
// reads into a few thousand. Declared before the file's holder, it outlives
// the file; without memory for it the file keeps the default buffer.
class ReadBuffer {
 public:
  ReadBuffer() : bytes(new (std::nothrow) char[kStreamBufferBytes]) {}
  ~ReadBuffer() { delete[] bytes; }
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;
  void Attach(FILE* file) {
    if (bytes != nullptr) std::setvbuf(file, bytes, _IOFBF, kStreamBufferBytes);
  }

 private:
  char* bytes;
};

// The host describes images with 16-bit sizes; a document that does not fit
// them would have the compositor count past the storage's rows.
bool SizeFitsHost(const DocumentHeader& header) {
  return header.rows >= 0 && header.rows <= 65535 && header.columns >= 0 &&
         header.columns <= 65535;
}

}  // namespace

BitmapStorage* PsdReader::LoadDocument(BitmapInfo* info, Bitmap* bitmap, BMMRES* status) {
  *status = 0;
  if (openState != 0) {
    *status = ProcessImageIOError(info, kIOErrorAlreadyOpen);
    return nullptr;
  }
  ReadBuffer buffer;
  FileHolder holder(std::fopen(info->path, "rb"));
  if (holder.Get() == nullptr) {
    *status = ProcessImageIOError(info, kNoText);
    return nullptr;
  }
  buffer.Attach(holder.Get());
  return LoadFromOpenFile(info, bitmap, holder.Get(), status);
}

BitmapStorage* PsdReader::LoadFromOpenFile(BitmapInfo* info, Bitmap* bitmap, FILE* file,
                                           BMMRES* status) {
  *status = 0;
  documentSize = DocumentSize(file);
  if (!ReadDocumentHeader(file)) {
    *status = ProcessImageIOError(info, kIOErrorHeader);
    return nullptr;
  }
  info->width = static_cast<uint16_t>(header.columns & 0xFFFF);
  info->height = static_cast<uint16_t>(header.rows & 0xFFFF);
  ImageTypeForHeader(info, header);
  if (info->type == kImageTypeNone || !SizeFitsHost(header)) {
    *status = ProcessImageIOError(info, LoadModuleText(kTextUnsupported));
    return nullptr;
  }
  info->pixelAspect = 1.0f;
  info->firstFrame = 0;
  info->lastFrame = 0;

  BitmapManager* manager = bitmap->manager;
  BitmapStorage* storage = BMMCreateStorage(manager, static_cast<unsigned>(info->type));
  if (storage == nullptr) {
    *status = ProcessImageIOError(info, kIOErrorNoStorage);
    return nullptr;
  }
  if (storage->ReserveImage(info, manager, 1) == 0) {
    *status = ProcessImageIOError(info, kIOErrorReserve);
    delete storage;
    return nullptr;
  }

  LayerSet set = {};
  bool setFilled = false;
  int ok = ReadColorModeData(storage, file) && SkipImageResources(file);
  // Channel rows are located and decoded again a band at a time while the
  // image is composited: the planes of every layer are never held at once.
  // They are first placed by their row byte counts; should a row not end at
  // its count, the sections are taken again with every row scanned, which
  // fails or succeeds exactly as decoding them all would. The reference form
  // decodes every plane first.
  const int64_t sectionStart = FilePosition(file);
  channelIntake = perPixelCompositor ? kDecodePlanes : kLocateCounted;
  countedRowsRead = false;
  if (ok) ok = ReadChannelSections(set, &setFilled, storage, file);
  if (!ok && countedRowsRead) {
    if (setFilled) ReleaseLayerSet(set);
    set = LayerSet{};
    setFilled = false;
    channelIntake = kLocateScanned;
    ok = SeekAbsolute(file, sectionStart) && ReadChannelSections(set, &setFilled, storage, file);
  }
  channelIntake = kDecodePlanes;
  if (!ok) {
    *status = ProcessImageIOError(info, kNoText);
    if (setFilled) ReleaseLayerSet(set);
    delete storage;
    return nullptr;
  }

  storage->info.CopyImageInfo(info);
  ReleaseLayerSet(set);
  return storage;
}

int PsdReader::ReadChannelSections(LayerSet& set, bool* setFilled, BitmapStorage* storage,
                                   FILE* file) {
  int ok = ReadLayerSection(set, file);
  *setFilled = ok != 0;
  if (ok && (set.count == 0 || header.mode == kModeIndexed)) {
    if (set.count != 0) {
      // An indexed document is built from its merged image even when it has
      // layers: the image data starts after the whole layer section, and
      // the pseudo-layer replaces the layer records.
      const int64_t sectionEnd = set.sectionEnd;
      ReleaseLayerSet(set);
      set = LayerSet{};
      ok = SeekAbsolute(file, sectionEnd);
    }
    if (ok) ok = ReadMergedImage(set, file);
  }
  if (ok) ok = CompositeLayers(set, storage) ? 1 : 0;
  return ok;
}

BMMRES PsdReader::OpenForOutput(BitmapInfo* info, Bitmap* bitmap) {
  if (openState != 0 || bitmap == nullptr) {
    return ProcessImageIOError(&ownInfo, kIOErrorAlreadyOpen);
  }
  ownInfo.CopyImageInfo(info);
  ownInfo.extraWord = info->extraWord;
  openBitmap = bitmap;
  openState = 2;
  return 0;
}

BMMRES PsdReader::WriteOutput(int) { return 0; }

int PsdReader::CloseOutput(int) { return 1; }
