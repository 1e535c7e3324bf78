// Writes a flat 8-bit grayscale document of any size up to the format's
// 30000 x 30000, run-length encoded so that even the largest file stays
// small: sample (r, c) is ((r >> 4) + (c >> 7) * 37) & 255, runs of 128
// equal samples in bands of 16 rows (at the default width the last column is
// a run of its own). For the Windows user step, which converts one too large
// for a 32-bit program that holds a second copy of the image:
//   write_large_gray OUT.psd [ROWS COLUMNS]   (default 16384 rows, 16385 columns)
#include <cstdio>
#include <cstdlib>

#include "psd_writer.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: write_large_gray OUT.psd [ROWS COLUMNS]\n");
    return 2;
  }
  const int rows = argc == 4 ? std::atoi(argv[2]) : 16384;
  const int columns = argc == 4 ? std::atoi(argv[3]) : 16385;
  if (rows < 1 || rows > 30000 || columns < 1 || columns > 30000) {
    std::fprintf(stderr, "write_large_gray: rows and columns go from 1 to 30000\n");
    return 2;
  }
  psdw::Document document;
  document.header.channels = 1;
  document.header.mode = 1;
  document.header.rows = rows;
  document.header.columns = columns;
  psdw::ByteWriter counts, data;
  counts.U16(psdw::kRle);
  psdw::Bytes row(static_cast<size_t>(columns));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) row[c] = static_cast<uint8_t>(((r >> 4) + (c >> 7) * 37) & 255);
    const psdw::Bytes packed = psdw::PackBits(row);
    counts.U16(static_cast<uint16_t>(packed.size()));
    data.Append(packed);
  }
  document.merged.raw = counts.Append(data.Get()).Get();
  if (!psdw::WriteBytesToFile(argv[1], document.Build())) {
    std::fprintf(stderr, "write_large_gray: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
