/*
 * Converts between host storages, read or written as 16-bit BMM_Color_64 rows, and the sample rows
 * that PNG code pulls from a PngRowSource or pushes into a PngRowSink. The functions that fill
 * `rows` set the shape at once but touch pixels later, when the returned closure is called, so the
 * storage has to stay alive until the last row. The sink works the other way round: its `begin`
 * makes the storage and sizes the row buffer, and has to succeed before `row` is called. Reads and
 * writes of a storage go through ReadRow and WriteRow, except that palette indexes come straight
 * from the storage's memory.
 */
#include "png/storage_rows.h"

#include <memory>
#include <new>
#include <vector>

#include "host/standin.h"

namespace {

typedef std::vector<BMM_Color_64> Row;

Row NewRow(int width) { return Row(static_cast<size_t>(width), BMM_Color_64{0, 0, 0, 0}); }

// The row's length sets how many pixels are asked for, so callers size it to the image width
// first. Just an answer of exactly 1 counts as success.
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
  info.width = static_cast<uint16_t>(width);
  info.height = static_cast<uint16_t>(height);
  info.type = kImageTypeRgba16;
  if (storage->ReserveImage(&info, manager, 1) != 0) return storage;
  // Worked out in 64 bits, so a large image cannot wrap around: 30000 x 30000 at 8 bytes a pixel
  // is 7,200,000,000 bytes.
  const uint64_t bytes = uint64_t(width) * uint64_t(height) * sizeof(BMM_Color_64);
  // A refusal within the limit can only mean that memory ran out, so it is thrown; above the limit
  // it is an ordinary failure with a message.
  if (bytes <= StandInReserveLimit()) throw std::bad_alloc();
  *error = "the bitmap manager refused a " + std::to_string(width) + "x" +
           std::to_string(height) + " 16-bit storage";
  return nullptr;
}

bool WriteRow(BitmapStorage* storage, int y, Row* row, std::string* error) {
  if (storage->WriteRowPixels(0, y, static_cast<int>(row->size()), row->data()) != 0) return true;
  *error = "the storage refused to write row " + std::to_string(y);
  return false;
}

}  // namespace

bool DocumentRows(BitmapStorage* storage, PngShape* shape, PngRowSource* rows,
                  std::string* error) {
  StandInStorageView view;
  if (StandInViewStorage(storage, &view) == 0) {
    *error = "the loaded storage is not one of the bitmap manager's";
    return false;
  }
  const int width = storage->info.width;
  const int height = storage->info.height;
  // The types are checked before the shape is touched, so a refused type leaves the caller's shape
  // and rows as they were.
  if (view.type != kImageTypeIndexed8 && view.type != kImageTypeGray8 &&
      view.type != kImageTypeRgb8) {
    *error = "the loaded storage has type " + std::to_string(view.type);
    return false;
  }
  shape->width = width;
  shape->height = height;
  shape->channels = view.type == kImageTypeRgb8 ? 3 : 1;
  shape->bitDepth = 8;
  shape->palette.clear();
  if (view.type == kImageTypeIndexed8) {
    // No host operation reads indexes back; they are taken from the storage itself.
    if (view.width != width || view.height != height) {
      *error = "the loaded storage holds a different size than it describes";
      return false;
    }
    shape->palette.resize(3 * 256);
    for (int i = 0; i < 256; ++i) {
      // The high byte gives back the 8-bit value: 200 is answered as 200 * 256 = 51200, and 51200
      // >> 8 is 200.
      shape->palette[3 * i] = static_cast<uint8_t>(view.palette[i].r >> 8);
      shape->palette[3 * i + 1] = static_cast<uint8_t>(view.palette[i].g >> 8);
      shape->palette[3 * i + 2] = static_cast<uint8_t>(view.palette[i].b >> 8);
    }
    // The closure keeps this bare pointer and owns nothing, so it dangles once the storage is
    // freed.
    const uint8_t* pixels = view.pixels;
    *rows = [pixels, width](int y, uint16_t* out) {
      // Rows lie end to end with no padding, hence the size check above: a different width would
      // shift the rows after the first.
      const uint8_t* in = pixels + static_cast<size_t>(y) * width;
      for (int x = 0; x < width; ++x) out[x] = in[x];
      return true;
    };
    return true;
  }
  const bool gray = shape->channels == 1;
  // Held by shared pointer so that the buffer outlives this function and is reused from row to
  // row; copies of the closure share it, so they must not run at the same time.
  auto row = std::make_shared<Row>(NewRow(width));
  *rows = [storage, row, gray, error](int y, uint16_t* out) {
    if (!ReadRow(storage, y, row.get(), error)) return false;
    for (const BMM_Color_64& p : *row) {
      if (gray) {
        *out++ = p.r >> 8;
      } else {
        out[0] = p.r >> 8;
        out[1] = p.g >> 8;
        out[2] = p.b >> 8;
        out += 3;
      }
    }
    return true;
  };
  return true;
}

PngRowSink RgbaStorageSink(StoragePtr* storage, std::string* error) {
  // Both closures share this shape and row: `begin` fills them in, and `row` relies on them to
  // know the channel count, depth and width.
  auto shape = std::make_shared<PngShape>();
  auto row = std::make_shared<Row>();
  PngRowSink sink;
  sink.begin = [storage, shape, row, error](const PngShape& image) {
    *shape = image;
    *row = NewRow(image.width);
    *storage = NewRgbaStorage(image.width, image.height, error);
    return *storage != nullptr;
  };
  sink.row = [storage, shape, row, error](int y, const uint16_t* in) {
    const int channels = shape->channels;
    const bool gray = channels <= 2;
    const bool alpha = channels == 2 || channels == 4;
    // 257 maps the 8-bit range onto the full 16-bit one: 255 * 257 = 65535 and 128 * 257 = 32896.
    // Multiplying by 256 would leave white at 65280.
    const unsigned widen = shape->bitDepth == 16 ? 1 : 257;
    for (BMM_Color_64& p : *row) {
      p.r = static_cast<uint16_t>(in[0] * widen);
      p.g = static_cast<uint16_t>(in[gray ? 0 : 1] * widen);
      p.b = static_cast<uint16_t>(in[gray ? 0 : 2] * widen);
      // Alpha is the last sample of a pixel, index 1 for gray+alpha and 3 for RGBA.
      p.a = alpha ? static_cast<uint16_t>(in[channels - 1] * widen) : 65535;
      in += channels;
    }
    return WriteRow(storage->get(), y, row.get(), error);
  };
  return sink;
}

// Copies row by row through one buffer. If a read or write fails partway, the caller gets null and
// the message, not a half-filled storage.
StoragePtr RgbaStorageFromStorage(BitmapStorage* source, std::string* error) {
  const int width = source->info.width;
  const int height = source->info.height;
  StoragePtr storage = NewRgbaStorage(width, height, error);
  if (storage == nullptr) return nullptr;
  Row row = NewRow(width);
  for (int y = 0; y < height; ++y) {
    if (!ReadRow(source, y, &row, error) || !WriteRow(storage.get(), y, &row, error))
      return nullptr;
  }
  return storage;
}

void RgbaStorageRows(BitmapStorage* storage, int channels, PngShape* shape, PngRowSource* rows,
                     std::string* error) {
  shape->width = storage->info.width;
  shape->height = storage->info.height;
  shape->channels = channels;
  shape->bitDepth = 16;
  // PngColorType takes a non-empty palette to mean an indexed image, so one left over from earlier
  // use must go.
  shape->palette.clear();
  auto row = std::make_shared<Row>(NewRow(shape->width));
  *rows = [storage, row, channels, error](int y, uint16_t* out) {
    if (!ReadRow(storage, y, row.get(), error)) return false;
    for (const BMM_Color_64& p : *row) {
      const uint16_t all[4] = {p.r, p.g, p.b, p.a};
      // With two channels the second sample is alpha, not green, so copying the first two entries
      // of `all` would be wrong.
      if (channels <= 2) {
        out[0] = p.r;
        if (channels == 2) out[1] = p.a;
      } else {
        for (int c = 0; c < channels; ++c) out[c] = all[c];
      }
      out += channels;
    }
    return true;
  };
}

// Stops at the first pixel whose channels differ and ignores alpha. A row that cannot be read also
// answers false, and its message is dropped; a storage without rows answers true.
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
