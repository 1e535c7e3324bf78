// In-memory storages for the four image types the modules use. Every row
// operation is checked against the stored image first: a call reaching
// outside it is refused and counted, never carried out.
#include <cstring>
#include <new>

#include "bmm_state.h"
#include "host/standin.h"

// Keeps each image as one block of tightly packed rows, and converts between the stored bytes and
// 16-bit colours on every read and write. BMMCreateStorage makes an empty storage, and
// ReserveImage must succeed before any row can be reached. Row calls first pass the bounds check,
// then the requested faults, and only then touch pixels. Storages link themselves into a global
// list while they live, which is how the view functions tell them from other storages. The list
// has no lock.
BitmapStorage::BitmapStorage() {}
BitmapStorage::~BitmapStorage() {}

namespace {

// Zero marks an unsupported type, and BMMCreateStorage refuses to make a storage for it.
int BytesPerPixel(int type) {
  switch (type) {
    case kImageTypeIndexed8:
    case kImageTypeGray8: return 1;
    case kImageTypeRgb8: return 3;
    case kImageTypeRgba16: return 8;
    default: return 0;
  }
}

// The byte goes to the high half: 0xAB becomes 0xAB00, and HighByte gives 0xAB back. Full white
// therefore reads as 65280, not 65535, while the alpha filled in by ReadRow is 65535.
uint16_t Widen(uint8_t value) { return static_cast<uint16_t>(value << 8); }
uint8_t HighByte(uint16_t value) { return static_cast<uint8_t>(value >> 8); }

class MemoryStorage;
// Every storage made here, newest first, so that a storage pointer can be
// recognised as one of ours without run-time type information.
MemoryStorage* liveStorages = nullptr;

class MemoryStorage : public BitmapStorage {
 public:
  explicit MemoryStorage(int type) : type_(type), bytesPerPixel_(BytesPerPixel(type)) {
    std::memset(palette_, 0, sizeof palette_);
    ++Faults().liveStorages;
    next_ = liveStorages;
    if (next_) next_->previous_ = this;
    liveStorages = this;
  }
  ~MemoryStorage() override {
    delete[] pixels_;
    --Faults().liveStorages;
    // With no previous entry this storage is the head, so the head itself has to move on.
    if (previous_) previous_->next_ = next_;
    else liveStorages = next_;
    if (next_) next_->previous_ = previous_;
  }

  // The storage of ours that `storage` is, or null.
  static MemoryStorage* Recognise(BitmapStorage* storage) {
    // Compares addresses only and never looks inside `storage`, so a pointer to some other kind of
    // storage can be asked about.
    for (MemoryStorage* m = liveStorages; m && storage; m = m->next_) {
      if (static_cast<BitmapStorage*>(m) == storage) return m;
    }
    return nullptr;
  }

  int ReadPixels(int x, int y, int count, BMM_Color_64* pixels) override {
    return ReadRow(x, y, count, pixels);
  }
  int ReadRowPixels(int x, int y, int count, BMM_Color_64* pixels) override {
    return ReadRow(x, y, count, pixels);
  }

  int WriteRowPixels(int x, int y, int count, BMM_Color_64* pixels) override {
    // The type is tested first, so colours sent to an indexed image are refused without being
    // counted as out of bounds.
    if (type_ == kImageTypeIndexed8 || !Accessible(x, y, count, pixels)) return 0;
    // The callback runs before the fault test, so it is called even when the write to the same row
    // is set to fail.
    CallAt(y);
    if (FaultAt(Faults().failWriteRow, y)) return 0;
    uint8_t* at = PixelAt(x, y);
    // One loop per type, so that rows of many pixels take no branch a pixel.
    if (type_ == kImageTypeGray8) {
      // Gray is taken from red alone; green, blue and alpha are dropped.
      for (int i = 0; i < count; ++i) at[i] = HighByte(pixels[i].r);
    } else if (type_ == kImageTypeRgb8) {
      for (int i = 0; i < count; ++i, at += 3) {
        at[0] = HighByte(pixels[i].r);
        at[1] = HighByte(pixels[i].g);
        at[2] = HighByte(pixels[i].b);
      }
    } else if (count) {
      std::memcpy(at, pixels, sizeof(BMM_Color_64) * static_cast<size_t>(count));
    }
    return 1;
  }

  int WriteRowIndexes(int x, int y, int count, unsigned char* indexes) override {
    if (type_ != kImageTypeIndexed8 || !Accessible(x, y, count, indexes)) return 0;
    CallAt(y);
    if (FaultAt(Faults().failWriteRow, y)) return 0;
    if (count) std::memcpy(PixelAt(x, y), indexes, static_cast<size_t>(count));
    return 1;
  }

  int SetPaletteColors(int first, int count, PaletteColor* colours) override {
    if (type_ != kImageTypeIndexed8 || !colours) return 0;
    // Written as a subtraction because first + count could overflow an int. first = 256 with count
    // = 0 passes and changes nothing.
    if (first < 0 || count < 0 || first > 256 || count > 256 - first) {
      ++Faults().outOfBounds;
      return 0;
    }
    if (count) std::memcpy(palette_ + first, colours, sizeof(PaletteColor) * static_cast<size_t>(count));
    // A high-water mark: setting 16 colours from 16 gives 32, and setting 8 from 0 afterwards
    // leaves it at 32.
    if (first + count > paletteCount_) paletteCount_ = first + count;
    return 1;
  }

  int ReserveImage(BitmapInfo* description, BitmapManager*, int) override {
    if (!description) return 0;
    // The request is used up here, so the next reservation goes ahead normally.
    if (Faults().failNextReserve) {
      Faults().failNextReserve = false;
      return 0;
    }
    // Multiplied in 64 bits: 40000 x 40000 pixels of 8 bytes are 12,800,000,000 bytes, more than
    // 32 bits hold.
    uint64_t bytes = uint64_t(description->width) * description->height * uint64_t(bytesPerPixel_);
    if (bytes > ReserveLimitBytes()) return 0;
    uint8_t* pixels = nullptr;
    if (bytes) {
      pixels = new (std::nothrow) uint8_t[bytes]();
      if (!pixels) return 0;
    }
    // The old image goes only once the new block exists, so a failed reservation leaves the former
    // pixels and size in place.
    delete[] pixels_;
    pixels_ = pixels;
    width_ = description->width;
    height_ = description->height;
    reserved_ = true;
    info.CopyImageInfo(description);
    return 1;
  }

  void View(StandInStorageView* view) const {
    view->type = type_;
    view->width = width_;
    view->height = height_;
    view->reserved = reserved_ ? 1 : 0;
    view->bytesPerPixel = bytesPerPixel_;
    view->pixels = pixels_;
    view->palette = palette_;
    view->paletteCount = paletteCount_;
  }
  uint8_t* Pixels() { return pixels_; }

 private:
  static bool FaultAt(int armedRow, int y) { return armedRow != 0 && armedRow - 1 == y; }
  static void CallAt(int y) {
    if (FaultAt(Faults().callWriteRow, y) && Faults().callAtWrite != nullptr) Faults().callAtWrite();
  }

  // A row span lies wholly inside the image; otherwise the call is counted.
  bool Accessible(int x, int y, int count, const void* buffer) {
    if (!buffer) return false;
    // The sum is taken in 64 bits so that a large x cannot wrap. Before a reservation the height
    // is 0 and every row is refused. An empty span at x = width is accepted.
    if (x < 0 || y < 0 || count < 0 || y >= height_ || int64_t(x) + count > width_) {
      ++Faults().outOfBounds;
      return false;
    }
    return true;
  }

  uint8_t* PixelAt(int x, int y) {
    // Rows have no padding: in an RGB image 10 wide, x = 3, y = 2 lies at (2 * 10 + 3) * 3 = 69.
    return pixels_ + (size_t(y) * size_t(width_) + size_t(x)) * size_t(bytesPerPixel_);
  }

  int ReadRow(int x, int y, int count, BMM_Color_64* pixels) {
    if (!Accessible(x, y, count, pixels)) return 0;
    if (FaultAt(Faults().failReadRow, y)) return 0;
    const uint8_t* at = PixelAt(x, y);
    switch (type_) {
      case kImageTypeIndexed8:
        for (int i = 0; i < count; ++i) {
          // Palette entries pass through unwidened. The table has 256 entries, so any byte is a
          // valid index, and colours never set read as black.
          const PaletteColor& c = palette_[at[i]];
          pixels[i] = BMM_Color_64{c.r, c.g, c.b, 65535};
        }
        break;
      case kImageTypeGray8:
        for (int i = 0; i < count; ++i) pixels[i] = BMM_Color_64{Widen(at[i]), Widen(at[i]), Widen(at[i]), 65535};
        break;
      case kImageTypeRgb8:
        for (int i = 0; i < count; ++i, at += 3)
          pixels[i] = BMM_Color_64{Widen(at[0]), Widen(at[1]), Widen(at[2]), 65535};
        break;
      // Only the 16-bit RGBA type gets here, stored in the caller's own layout.
      default:
        if (count) std::memcpy(pixels, at, sizeof(BMM_Color_64) * static_cast<size_t>(count));
        break;
    }
    return 1;
  }

  const int type_;
  const int bytesPerPixel_;
  uint8_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool reserved_ = false;
  PaletteColor palette_[256];
  int paletteCount_ = 0;
  MemoryStorage* next_ = nullptr;
  MemoryStorage* previous_ = nullptr;
};

}  // namespace

BitmapStorage* BMMCreateStorage(BitmapManager*, unsigned type) {
  // Tested before the type, so a call with an unsupported type uses up the request too.
  if (Faults().failNextCreate) {
    Faults().failNextCreate = false;
    return nullptr;
  }
  if (BytesPerPixel(static_cast<int>(type)) == 0) return nullptr;
  return new (std::nothrow) MemoryStorage(static_cast<int>(type));
}

int StandInViewStorage(BitmapStorage* storage, StandInStorageView* view) {
  MemoryStorage* memory = MemoryStorage::Recognise(storage);
  if (!memory || !view) return 0;
  memory->View(view);
  return 1;
}

// The pointer lasts until the next successful ReserveImage or the storage's deletion; it is null
// before any reservation.
uint8_t* StandInStoragePixels(BitmapStorage* storage) {
  MemoryStorage* memory = MemoryStorage::Recognise(storage);
  return memory ? memory->Pixels() : nullptr;
}
