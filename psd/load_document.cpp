// The load sequence: header, storage, then the sections in file order and
// the composite, and the output-side operations, which write nothing.
//
// A stage that refuses ends the load as its row of the failure table
// (load_failures.cpp) says: reported first; then the layer set released, the
// storage destroyed and, last, the file closed by its holder.
#include <cstdio>

#include "common/owned_array.h"
#include "psd/file_holder.h"
#include "psd/file_io.h"
#include "psd/image_type.h"
#include "psd/psd_reader.h"

namespace {

// Channel data is read a row at a time, in pieces of a few kilobytes. A read
// buffer larger than the runtime's default turns tens of thousands of system
// reads into a few thousand. Declared before the file's holder, it outlives
// the file; without memory for it the file keeps the default buffer.
class ReadBuffer {
 public:
  ReadBuffer() { bytes.Allocate(kStreamBufferBytes); }
  void Attach(FILE* file) {
    if (bytes.Held()) std::setvbuf(file, bytes.Get(), _IOFBF, kStreamBufferBytes);
  }

 private:
  OwnedArray<char> bytes;
};

// The host describes images with 16-bit sizes; a document that does not fit
// them would have the compositor count past the storage's rows.
bool SizeFitsHost(const DocumentHeader& header) {
  return header.rows >= 0 && header.rows <= 65535 && header.columns >= 0 &&
         header.columns <= 65535;
}

}  // namespace

BitmapStorage* PsdReader::LoadDocument(BitmapInfo* info, Bitmap* bitmap, BMMRES* status) {
  return LoadNotingRefusal(info, bitmap, status, nullptr);
}

BitmapStorage* PsdReader::LoadNotingRefusal(BitmapInfo* info, Bitmap* bitmap, BMMRES* status,
                                            LoadStage* refusedAt) {
  *status = 0;
  if (openState != 0)
    return RefuseLoad(LoadStage::kOpenState, info, status, nullptr, nullptr, refusedAt);
  ReadBuffer buffer;
  FileHolder holder(std::fopen(info->path, "rb"));
  if (holder.Get() == nullptr)
    return RefuseLoad(LoadStage::kOpenFile, info, status, nullptr, nullptr, refusedAt);
  buffer.Attach(holder.Get());
  return LoadFromOpenFile(info, bitmap, holder.Get(), status, refusedAt);
}

BitmapStorage* PsdReader::LoadFromOpenFile(BitmapInfo* info, Bitmap* bitmap, FILE* file,
                                           BMMRES* status, LoadStage* refusedAt) noexcept {
  *status = 0;
  LoadContext context(compositorForm);
  context.documentSize = DocumentSize(file);
  BitmapStorage* storage = nullptr;
  LayerSet set = {};
  // The set's blocks go when the load ends, after the storage's info is
  // copied; a refused load frees them where its row says.
  LayerSetBlocks held;
  held.Reset(&set);
  const LoadStage refused = RunLoadStages(info, bitmap, file, context, &storage, set);
  if (refused != LoadStage::kNone)
    return RefuseLoad(refused, info, status, &held, storage, refusedAt);
  if (refusedAt != nullptr) *refusedAt = LoadStage::kNone;
  storage->info.CopyImageInfo(info);
  return storage;
}

BitmapStorage* PsdReader::RefuseLoad(LoadStage stage, BitmapInfo* info, BMMRES* status,
                                     LayerSetBlocks* set, BitmapStorage* storage,
                                     LoadStage* refusedAt) {
  const LoadFailure& failure = FailureAt(stage);
  *status = ReportLoadFailure(*this, info, failure.report);
  if (failure.layerSet == LayerSetOnFailure::kReleased && set) set->Drop();
  if (failure.storage == StorageOnFailure::kDestroyed) delete storage;
  if (refusedAt != nullptr) *refusedAt = stage;
  return nullptr;
}

int PsdReader::DescribeImage(BitmapInfo* info) {
  info->width = static_cast<uint16_t>(header.columns & 0xFFFF);
  info->height = static_cast<uint16_t>(header.rows & 0xFFFF);
  ImageTypeForHeader(info, header);
  if (info->type == kImageTypeNone || !SizeFitsHost(header)) return 0;
  info->pixelAspect = 1.0f;
  info->firstFrame = 0;
  info->lastFrame = 0;
  return 1;
}

LoadStage PsdReader::RunLoadStages(BitmapInfo* info, Bitmap* bitmap, FILE* file,
                                   LoadContext& context, BitmapStorage** storage, LayerSet& set) {
  if (!ReadDocumentHeader(file)) return LoadStage::kHeader;
  if (!DescribeImage(info)) return LoadStage::kSupportedType;
  BitmapManager* manager = bitmap->manager;
  *storage = BMMCreateStorage(manager, static_cast<unsigned>(info->type));
  if (*storage == nullptr) return LoadStage::kCreateStorage;
  if ((*storage)->ReserveImage(info, manager, 1) == 0) return LoadStage::kReserveImage;
  if (!ReadColorModeData(*storage, file)) return LoadStage::kColorModeData;
  if (!SkipImageResources(file)) return LoadStage::kImageResources;
  return ReadAndComposite(set, *storage, file, context);
}

LoadStage PsdReader::ReadAndComposite(LayerSet& set, BitmapStorage* storage, FILE* file,
                                      LoadContext& context) {
  // Channel rows are located and decoded again a band at a time while the
  // image is composited: the planes of every layer are never held at once.
  // They are first placed by their row byte counts; should a row not end at
  // its count, the sections are taken again with every row scanned, which
  // fails or succeeds exactly as decoding them all would. The reference form
  // decodes every plane first.
  const int64_t sectionStart = FilePosition(file);
  context.channelIntake =
      context.PerPixelWalk() ? ChannelIntake::kDecodePlanes : ChannelIntake::kLocateCounted;
  const LoadStage refused = ReadAndCompositeOnce(set, storage, file, context);
  if (refused == LoadStage::kNone || !context.countedRowsRead) return refused;
  // The refused pass holds its layer set exactly where a refused load would release it.
  if (FailureAt(refused).layerSet == LayerSetOnFailure::kReleased) ReleaseLayerSet(set);
  set = LayerSet{};
  context.channelIntake = ChannelIntake::kLocateScanned;
  if (!SeekAbsolute(file, sectionStart)) return LoadStage::kLayerSection;
  return ReadAndCompositeOnce(set, storage, file, context);
}

LoadStage PsdReader::ReadAndCompositeOnce(LayerSet& set, BitmapStorage* storage, FILE* file,
                                          LoadContext& context) {
  if (!ReadLayerSection(set, file, context)) return LoadStage::kLayerSection;
  if (!ReadMergedImageWhenNeeded(set, file, context)) return LoadStage::kMergedImage;
  if (!CompositeLayers(set, storage, context)) return LoadStage::kComposite;
  return LoadStage::kNone;
}

int PsdReader::ReadMergedImageWhenNeeded(LayerSet& set, FILE* file, LoadContext& context) {
  if (set.count != 0 && header.mode != kModeIndexed) return 1;
  if (set.count != 0) {
    // An indexed document is built from its merged image even when it has
    // layers: the image data starts after the whole layer section, and
    // the pseudo-layer replaces the layer records.
    const int64_t sectionEnd = set.sectionEnd;
    ReleaseLayerSet(set);
    set = LayerSet{};
    if (!SeekAbsolute(file, sectionEnd)) return 0;
  }
  return ReadMergedImage(set, file, context);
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
