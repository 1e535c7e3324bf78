/*
 * Copies pixels between bitmap storages and rasters, one row at a time through a single reused
 * buffer of 16-bit RGBA pixels. Going in, a new RGBA storage is reserved first and then filled
 * from a raster or from another storage. Coming out, rows are read and narrowed to 8 bits or kept
 * at 16, except that palette indexes are copied straight from the storage's own memory. A refused
 * row ends the conversion with a message, while a shortage of memory is thrown as std::bad_alloc.
 */
#include "storage_raster.h"

#include <new>
#include <vector>

#include "host/standin.h"

namespace {

typedef std::vector<BMM_Color_64> Row;

Row NewRow(int width) { return Row(static_cast<size_t>(width), BMM_Color_64{0, 0, 0, 0}); }

// The row's size is the number of pixels asked for, so the buffer must be made with the image's
// full width. Only an answer of exactly 1 counts as success.
bool ReadRow(BitmapStorage* storage, int y, Row* row, std::string* error) {
  if (storage->ReadPixels(0, y, static_cast<int>(row->size()), row->data()) == 1) return true;
  *error = "the storage refused to read row " + std::to_string(y);
  return false;
}

// The stand-in bitmap manager makes a storage of every type it has unless
// memory runs out, and reserves any image within its limit unless memory
// runs out.
StoragePtr NewRgbaStorage(int width, int height, std::string* error) {
  BitmapManager* manager = StandInManager();
  StoragePtr storage(BMMCreateStorage(manager, kImageTypeRgba16));
  if (storage == nullptr) throw std::bad_alloc();
  BitmapInfo info;
  // The description takes 16-bit sizes, so width and height must each be at most 65535 to arrive
  // unchanged.
  info.width = static_cast<uint16_t>(width);
  info.height = static_cast<uint16_t>(height);
  info.type = kImageTypeRgba16;
  if (storage->ReserveImage(&info, manager, 1) != 0) return storage;
  // Widened to 64 bits before multiplying, so a large image cannot wrap around: 4000x3000 at 8
  // bytes a pixel is 96000000 bytes. The size tells the two causes of a refusal apart: within the
  // limit it means memory ran out, above it the image is too large and the caller gets a message.
  const uint64_t bytes = uint64_t(width) * uint64_t(height) * sizeof(BMM_Color_64);
  if (bytes <= StandInReserveLimit()) throw std::bad_alloc();
  *error = "the bitmap manager refused a " + std::to_string(width) + "x" +
           std::to_string(height) + " 16-bit storage";
  return nullptr;
}

// Here a nonzero answer is success, unlike ReadRow's exact 1.
bool WriteRow(BitmapStorage* storage, int y, Row* row, std::string* error) {
  if (storage->WriteRowPixels(0, y, static_cast<int>(row->size()), row->data()) != 0) return true;
  *error = "the storage refused to write row " + std::to_string(y);
  return false;
}

}  // namespace

bool DocumentRaster(BitmapStorage* storage, Raster* raster, std::string* error) {
  StandInStorageView view;
  if (StandInViewStorage(storage, &view) == 0) {
    *error = "the loaded storage is not one of the bitmap manager's";
    return false;
  }
  const int width = storage->info.width;
  const int height = storage->info.height;
  const int channels = view.type == kImageTypeRgb8 ? 3 : 1;
  if (view.type != kImageTypeIndexed8 && view.type != kImageTypeGray8 &&
      view.type != kImageTypeRgb8) {
    *error = "the loaded storage has type " + std::to_string(view.type);
    return false;
  }
  raster->Allocate(width, height, channels, 8);
  if (view.type == kImageTypeIndexed8) {
    // No host operation reads indexes back; they are taken from the storage itself.
    if (view.width != width || view.height != height) {
      *error = "the loaded storage holds a different size than it describes";
      return false;
    }
    // One running index serves both sides, which is why the sizes had to agree above: with another
    // width the rows would shift.
    for (size_t i = 0; i < raster->samples.size(); ++i) raster->samples[i] = view.pixels[i];
    raster->palette.resize(3 * 256);
    // Palette entries hold 16-bit channels and the raster wants bytes laid out r, g, b, so 65280
    // becomes 255 and entry 2 starts at byte 6.
    for (int i = 0; i < 256; ++i) {
      raster->palette[3 * i] = static_cast<uint8_t>(view.palette[i].r >> 8);
      raster->palette[3 * i + 1] = static_cast<uint8_t>(view.palette[i].g >> 8);
      raster->palette[3 * i + 2] = static_cast<uint8_t>(view.palette[i].b >> 8);
    }
    return true;
  }
  Row row = NewRow(width);
  for (int y = 0; y < height; ++y) {
    if (!ReadRow(storage, y, &row, error)) return false;
    uint16_t* out = raster->Row(y);
    for (int x = 0; x < width; ++x) {
      const BMM_Color_64& p = row[static_cast<size_t>(x)];
      if (channels == 1) {
        // A gray storage answers through the colour channels, and red alone is taken.
        out[x] = p.r >> 8;
      } else {
        out[3 * x] = p.r >> 8;
        out[3 * x + 1] = p.g >> 8;
        out[3 * x + 2] = p.b >> 8;
      }
    }
  }
  return true;
}

StoragePtr RgbaStorageFromRaster(const Raster& raster, std::string* error) {
  StoragePtr storage = NewRgbaStorage(raster.width, raster.height, error);
  if (storage == nullptr) return nullptr;
  Row row = NewRow(raster.width);
  const int channels = raster.channels;
  const bool gray = channels <= 2;
  const bool alpha = channels == 2 || channels == 4;
  // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and 128 becomes
  // 32896; 16-bit samples pass unchanged.
  const unsigned widen = raster.bitDepth == 16 ? 1 : 257;
  for (int y = 0; y < raster.height; ++y) {
    const uint16_t* in = raster.Row(y);
    for (int x = 0; x < raster.width; ++x, in += channels) {
      BMM_Color_64& p = row[static_cast<size_t>(x)];
      p.r = static_cast<uint16_t>(in[0] * widen);
      p.g = static_cast<uint16_t>(in[gray ? 0 : 1] * widen);
      p.b = static_cast<uint16_t>(in[gray ? 0 : 2] * widen);
      // Alpha is the last channel of a pixel: in[1] for gray with alpha, in[3] for RGBA.
      p.a = alpha ? static_cast<uint16_t>(in[channels - 1] * widen) : 65535;
    }
    if (!WriteRow(storage.get(), y, &row, error)) return nullptr;
  }
  return storage;
}

StoragePtr RgbaStorageFromStorage(BitmapStorage* source, std::string* error) {
  const int width = source->info.width;
  const int height = source->info.height;
  StoragePtr storage = NewRgbaStorage(width, height, error);
  if (storage == nullptr) return nullptr;
  Row row = NewRow(width);
  for (int y = 0; y < height; ++y) {
    // The same row buffer is read into and written from, so the values pass through without
    // rescaling, alpha included.
    if (!ReadRow(source, y, &row, error) || !WriteRow(storage.get(), y, &row, error))
      return nullptr;
  }
  return storage;
}

bool RasterFromRgbaStorage(BitmapStorage* storage, int channels, Raster* raster,
                           std::string* error) {
  const int width = storage->info.width;
  const int height = storage->info.height;
  Row row = NewRow(width);
  raster->Allocate(width, height, channels, 16);
  for (int y = 0; y < height; ++y) {
    if (!ReadRow(storage, y, &row, error)) return false;
    uint16_t* out = raster->Row(y);
    for (int x = 0; x < width; ++x, out += channels) {
      const BMM_Color_64& p = row[static_cast<size_t>(x)];
      // In raster channel order, so a count of 3 simply leaves alpha out.
      const uint16_t all[4] = {p.r, p.g, p.b, p.a};
      if (channels <= 2) {
        out[0] = p.r;
        if (channels == 2) out[1] = p.a;
      } else {
        for (int c = 0; c < channels; ++c) out[c] = all[c];
      }
    }
  }
  return true;
}

// Stops at the first coloured pixel and ignores alpha. A refused row also answers false, with its
// message dropped, so the image is then treated as colour.
bool StorageIsGray(BitmapStorage* storage) {
  const int width = storage->info.width;
  Row row = NewRow(width);
  std::string ignored;
  for (int y = 0; y < storage->info.height; ++y) {
    if (!ReadRow(storage, y, &row, &ignored)) return false;
    for (const BMM_Color_64& p : row)
      if (p.r != p.g || p.r != p.b) return false;
  }
  return true;
}
