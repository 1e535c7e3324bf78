// The document header, the file holder and the image information query.
#include <cstring>

#include "psd/byte_order.h"
#include "psd/file_holder.h"
#include "psd/file_io.h"
#include "psd/image_type.h"
#include "psd/psd_reader.h"

FileHolder::~FileHolder() { Close(); }

void FileHolder::Close() {
  if (file) std::fclose(file);
  // Forgetting the pointer lets the destructor call this again after an explicit Close without a
  // second fclose.
  file = nullptr;
}

// Fills the reader's header member in place and returns 1 once its numeric fields are swapped, or
// 0 on a short read, a wrong signature or another version. After a 0 the member may be partly
// filled, with rows, columns and the rest still in file order, so its values must not be used.
int PsdReader::ReadDocumentHeader(FILE* file) {
  if (!ReadBytes(file, &header, sizeof header)) return 0;
  if (std::strncmp(header.signature, "8BPS", 4) != 0) return 0;
  // Packed fields are converted through copies: no reference to a misaligned member.
  uint16_t version = header.version;
  // The file's bytes 00 01 load as 0x0100 on a little-endian host and become 1 here, so the check
  // has to follow the swap.
  SwapBytes16(version);
  header.version = version;
  if (version != 1) return 0;
  uint16_t channels = header.channels, depth = header.depth, mode = header.mode;
  int32_t rows = header.rows, columns = header.columns;
  SwapBytes16(channels);
  SwapBytes32(rows);
  SwapBytes32(columns);
  SwapBytes16(depth);
  SwapBytes16(mode);
  header.channels = channels;
  header.rows = rows;
  header.columns = columns;
  header.depth = depth;
  header.mode = mode;
  return 1;
}

void ImageTypeForHeader(BitmapInfo* info, DocumentHeader header) {
  info->type = kImageTypeNone;
  if (header.depth != 8) return;
  if (header.mode == kModeGrayscale) info->type = kImageTypeGray8;
  if (header.mode == kModeIndexed) info->type = kImageTypeIndexed8;
  if (header.mode == kModeRgb) info->type = kImageTypeRgb8;
}

// Replaces the reader's current header with that of the file at info->path. An unsupported mode or
// depth is no error here: the result is still 0, with info->type left at kImageTypeNone, so
// callers must look at the type as well.
BMMRES PsdReader::ReadImageInfo(BitmapInfo* info) {
  FileHolder file(std::fopen(info->path, "rb"));
  if (!file.Get()) return ProcessImageIOError(info, static_cast<char*>(nullptr));
  if (!ReadDocumentHeader(file.Get())) {
    const BMMRES result = ProcessImageIOError(info, kIOErrorHeader);
    file.Close();
    return result;
  }
  info->width = static_cast<uint16_t>(header.columns);
  info->height = static_cast<uint16_t>(header.rows);
  ImageTypeForHeader(info, header);
  info->pixelAspect = 1.0f;
  info->firstFrame = 0;
  info->lastFrame = 0;
  return 0;
}
