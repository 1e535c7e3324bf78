// PackBits rows decoded from a block of the file at a time: the row's counted
// bytes are read in chunks of one buffer, and literal runs and repeats become
// block copies and fills. Only the bytes of a last run that reaches past the
// count are read beyond it, so the file position after a row is exactly where
// a byte-by-byte decode would leave it. A scan walks the same runs without
// keeping samples; the memory form decodes rows a scan has already measured.
#include "psd/packbits_row.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "psd/file_io.h"

namespace {

// Large enough for most rows in one read; small enough for the stack.
constexpr uint32_t kChunk = 4096;
// The longest run: a header and 128 literal bytes.
constexpr uint32_t kLongestRun = 129;

class RowBytes {
 public:
  RowBytes(FILE* file, uint32_t count) : file(file), unread(count) {}

  // Makes at least `needed` bytes (at most kLongestRun) available at Data().
  // Bytes within the count are read ahead; beyond it only what is needed.
  bool Ensure(uint32_t needed) {
    if (end - position >= needed) return true;
    uint32_t want = Compact();
    if (end + want < needed) want = needed - end;
    return ReadMore(want);
  }

  // Tops the buffer up with counted bytes only; false on a short read.
  bool Refill() {
    if (unread == 0 || end - position >= kChunk / 2) return true;
    return ReadMore(Compact());
  }

  const uint8_t* Data() const { return buffer + position; }
  uint32_t Available() const { return end - position; }
  void Take(uint32_t bytes) { position += bytes; }

 private:
  // Moves the unused bytes to the front; answers how many counted bytes fit.
  uint32_t Compact() {
    const uint32_t kept = end - position;
    std::memmove(buffer, buffer + position, kept);
    position = 0;
    end = kept;
    const uint32_t room = kChunk - end;
    return room < unread ? room : unread;
  }

  bool ReadMore(uint32_t want) {
    if (!ReadBytes(file, buffer + end, want)) return false;
    unread = want > unread ? 0 : unread - want;
    end += want;
    return true;
  }

  FILE* file;
  uint32_t unread;  // counted bytes not yet read from the file
  uint32_t position = 0;
  uint32_t end = 0;
  uint8_t buffer[kChunk];
};

// The row's runs read from the file; with `kKeep` the samples go to `row`,
// without it only their number is checked.
template <bool kKeep>
bool WalkPackBitsRow(FILE* file, uint16_t count, uint8_t* row, uint32_t width, uint32_t* taken) {
  RowBytes bytes(file, count);
  uint32_t consumed = 0;
  uint32_t written = 0;
  while (consumed < count) {
    if (!bytes.Refill()) return false;
    // With a longest run and a block at hand, no run needs more bytes, and
    // short runs are copied in fixed 16-byte blocks while the row has room
    // for them (the bytes past the run are written over by the runs that
    // follow, or the row fails and is dropped).
    const bool atHand = bytes.Available() >= kLongestRun + 16;
    if (!atHand && !bytes.Ensure(1)) return false;
    const uint32_t header = bytes.Data()[0];
    const bool blocks = atHand && width - written >= 16;
    if (header < 128) {
      const uint32_t literal = header + 1;
      if (literal > width - written) return false;
      if (!atHand && !bytes.Ensure(1 + literal)) return false;
      if constexpr (kKeep) {
        // A fixed 16-byte move where the row and the data have room for it.
        if (blocks && literal <= 16) std::memcpy(row + written, bytes.Data() + 1, 16);
        else std::memcpy(row + written, bytes.Data() + 1, literal);
      }
      bytes.Take(1 + literal);
      written += literal;
      consumed += 1 + literal;
    } else if (header > 128) {
      const uint32_t repeat = 257 - header;
      if (repeat > width - written) return false;
      if (!atHand && !bytes.Ensure(2)) return false;
      if constexpr (kKeep) {
        if (blocks && repeat <= 16) std::memset(row + written, bytes.Data()[1], 16);
        else std::memset(row + written, bytes.Data()[1], repeat);
      }
      bytes.Take(2);
      written += repeat;
      consumed += 2;
    } else {
      bytes.Take(1);  // header 128 appends nothing
      consumed += 1;
    }
  }
  *taken = consumed;
  return written == width;
}

#if defined(__SSE2__)
// Every byte value repeated 16 times: a repeat's block is one load.
struct RepeatedBytes {
  alignas(16) uint8_t blocks[256][16];
  constexpr RepeatedBytes() : blocks() {
    for (int v = 0; v < 256; ++v)
      for (int i = 0; i < 16; ++i) blocks[v][i] = static_cast<uint8_t>(v);
  }
};
constexpr RepeatedBytes kRepeated;

// Decodes runs while no run can reach past the row or the extent: a run gives
// at most 128 samples from at most 129 bytes, and a block move stays within
// kPackBitsSlack of the run's end. Without checks per run, each kind of run
// is one predictable path; the 128 header is told apart only on the path of
// long repeats, where its 129 samples would fall. Stops with `p` at the first
// run it leaves to the checked loop.
void DecodeUncheckedRuns(const uint8_t*& p, const uint8_t* end, uint8_t* row, uint32_t& written,
                         uint32_t width) {
  constexpr uint32_t kReach = 128 + kPackBitsSlack;
  if (end - p <= static_cast<ptrdiff_t>(kReach) || width <= kReach) return;
  const uint8_t* const lastStart = end - kReach;
  const uint32_t lastWritten = width - kReach;
  while (p < lastStart && written < lastWritten) {
    const uint32_t header = p[0];
    uint8_t* const out = row + written;
    if (header < 128) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)));
      if (header >= kPackBitsSlack) {
        for (uint32_t i = kPackBitsSlack; i <= header; i += kPackBitsSlack)
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1 + i)));
      }
      written += header + 1;
      p += header + 2;
    } else {
      const __m128i repeated = _mm_load_si128(reinterpret_cast<const __m128i*>(kRepeated.blocks[p[1]]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), repeated);
      const uint32_t samples = 257 - header;
      if (samples > kPackBitsSlack) {
        if (header == 128) {  // appends nothing
          ++p;
          continue;
        }
        for (uint32_t i = kPackBitsSlack; i < samples; i += kPackBitsSlack)
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), repeated);
      }
      written += samples;
      p += 2;
    }
  }
}
#endif

}  // namespace

bool DecodePackBitsRow(FILE* file, uint16_t count, uint8_t* row, uint32_t width) {
  uint32_t consumed = 0;
  return WalkPackBitsRow<true>(file, count, row, width, &consumed);
}

bool ScanPackBitsRow(FILE* file, uint16_t count, uint32_t width, uint32_t* consumed) {
  return WalkPackBitsRow<false>(file, count, nullptr, width, consumed);
}

bool DecodePackBitsBytes(const uint8_t* bytes, uint32_t extent, uint8_t* row, uint32_t width) {
  const uint8_t* p = bytes;
  const uint8_t* const end = bytes + extent;
  uint32_t written = 0;
#if defined(__SSE2__)
  // A short run can't read more than 16 bytes past the extent's end, so in
  // the checked loop only a long one is checked against it before its bytes
  // are read; that a run passed the end shows when the row ends.
  DecodeUncheckedRuns(p, end, row, written, width);
  // The rest of the row, every run checked. Literals and repeats alternate
  // too irregularly in noisy rows for a branch to predict: the first 16
  // samples of either are stored without one, the unwanted form into `spare`.
  uint8_t spare[kPackBitsSlack];
  while (p < end) {
    const uint32_t header = p[0];
    if (header == 128) {  // appends nothing
      ++p;
      continue;
    }
    const bool literal = header < 128;
    const uint32_t samples = literal ? header + 1 : 257 - header;
    const size_t taken = literal ? samples + 1 : 2;
    if (samples > width - written) return false;
    uint8_t* out = row + written;
    const __m128i copied = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i repeated = _mm_set1_epi8(static_cast<char>(p[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(literal ? spare : out), repeated);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(literal ? out : spare), copied);
    if (samples > kPackBitsSlack) {
      if (taken > static_cast<size_t>(end - p)) return false;
      for (uint32_t i = kPackBitsSlack; i < samples; i += kPackBitsSlack) {
        const __m128i block =
            literal ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1 + i)) : repeated;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
      }
    }
    written += samples;
    p += taken;
  }
#else
  while (p < end) {
    const uint32_t header = p[0];
    const size_t left = static_cast<size_t>(end - p);
    if (header < 128) {
      const uint32_t literal = header + 1;
      if (literal > width - written || literal >= left) return false;
      std::memcpy(row + written, p + 1, literal);
      written += literal;
      p += 1 + literal;
    } else if (header > 128) {
      const uint32_t repeat = 257 - header;
      if (repeat > width - written || left < 2) return false;
      std::memset(row + written, p[1], repeat);
      written += repeat;
      p += 2;
    } else {
      ++p;
    }
  }
#endif
  return p == end && written == width;
}
