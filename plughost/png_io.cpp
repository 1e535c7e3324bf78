/*
 * Moves rasters to and from PNG through libpng, which leaves a failed call by longjmp. ReadPng and
 * WritePng own the buffers and lend them through a PngJob to DecodeInto and EncodeFrom, which make
 * the libpng calls and destroy its structures on failure too. Messages and memory shortages
 * collect in the job's sink; a shortage becomes std::bad_alloc only after that cleanup. Reading
 * fills one block of bytes and then widens it to samples, while writing converts row by row
 * through a single buffer.
 */
#include "png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "system_io.h"

namespace {

// libpng reports errors by longjmp; the message is kept here first, and
// whether any allocation of libpng's or zlib's failed.
struct PngErrorSink {
  char message[256];
  bool outOfMemory;
};

png_voidp AllocateForPng(png_structp png, png_alloc_size_t size) {
  void* block = std::malloc(size);
  // The null still goes back to libpng, which handles the failure itself; the flag lets the caller
  // tell a shortage from a damaged file.
  if (block == nullptr) static_cast<PngErrorSink*>(png_get_mem_ptr(png))->outOfMemory = true;
  return block;
}

void FreeForPng(png_structp, png_voidp block) { std::free(block); }

// libpng requires that this handler never returns. The message is copied first, cut to 255
// characters if longer, because the jump abandons the frame it came from.
void OnPngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped; given no handler, libpng would print them to standard error.
void OnPngWarning(png_structp, png_const_charp) {}

// Everything a read or write touches lives in this record, owned by the
// caller, so that the longjmp from libpng leaves no C++ object half done.
struct PngJob {
  FILE* file;
  // A read sets raster and rows and leaves source and options null; a write does the reverse.
  Raster* raster;
  const Raster* source;
  const PngWriteOptions* options;
  std::vector<uint8_t>* bytes;
  std::vector<png_bytep>* rows;
  PngErrorSink sink;
};

// Nothing may be thrown between libpng's calls: a shortage is noted instead.
bool Reserve(PngJob* job, size_t rowBytes, png_uint_32 width, png_uint_32 height, int channels,
             int depth) {
  // An exception leaving here would skip DecodeInto's png_destroy_read_struct, so the shortage
  // travels as a flag and a false result.
  try {
    job->bytes->resize(rowBytes * height);
    job->rows->resize(height);
    job->raster->Allocate(static_cast<int>(width), static_cast<int>(height), channels, depth);
  } catch (const std::bad_alloc&) {
    job->sink.outOfMemory = true;
    return false;
  }
  return true;
}

bool DecodeInto(PngJob* job) {
  // The sink is passed twice, as error pointer and as memory pointer, since the two kinds of
  // callback fetch it separately.
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &job->sink, OnPngError,
                                             OnPngWarning, &job->sink, AllocateForPng, FreeForPng);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp first answers 0; a later libpng error returns here with a nonzero value, so this one
  // branch cleans up for all the calls below.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, job->file);
  png_read_info(png, info);
  const int colorType = png_get_color_type(png, info);
  // The conversions must be requested before png_read_update_info. After it the getters describe
  // the converted rows: a palette picture with transparency reports 4 channels of 8 bits.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int channels = png_get_channels(png, info);
  const int depth = png_get_bit_depth(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  // Tested before Reserve, so an oversized header costs no pixel memory. The text goes into the
  // sink, where ReadPng looks for the reason.
  if (width > 65535 || height > 65535) {
    std::snprintf(job->sink.message, sizeof job->sink.message,
                  "%ux%u is larger than the host's 65535x65535", width, height);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (!Reserve(job, rowBytes, width, height, channels, depth)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // The row pointers are taken only after the resize, which may move the block. At 100 RGBA pixels
  // of 16 bits, rows begin 800 bytes apart.
  for (png_uint_32 y = 0; y < height; ++y) (*job->rows)[y] = job->bytes->data() + y * rowBytes;
  png_read_image(png, job->rows->data());
  // Reads the chunks after the pixels too, so an error there also fails the read.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool EncodeFrom(PngJob* job) {
  const Raster& raster = *job->source;
  png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &job->sink, OnPngError,
                                              OnPngWarning, &job->sink, AllocateForPng, FreeForPng);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, job->file);
  const int colorType = PngColorType(raster);
  const int level = job->options->level;
  png_set_compression_level(png, level);
  if (level == 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  else if (level <= 3) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(png, info, static_cast<png_uint_32>(raster.width),
               static_cast<png_uint_32>(raster.height), raster.bitDepth, colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!raster.palette.empty()) {
    // The palette may hold at most 256 entries, which is 768 bytes at three per colour.
    png_color entries[256];
    const int count = static_cast<int>(raster.palette.size() / 3);
    for (int i = 0; i < count; ++i) {
      entries[i].red = raster.palette[3 * i];
      entries[i].green = raster.palette[3 * i + 1];
      entries[i].blue = raster.palette[3 * i + 2];
    }
    // The palette has to be set before png_write_info, which writes it out ahead of the image
    // data.
    png_set_PLTE(png, info, entries, count);
  }
  png_write_info(png, info);
  const size_t rowSamples = static_cast<size_t>(raster.width) * raster.channels;
  std::vector<uint8_t>& bytes = *job->bytes;
  for (int y = 0; y < raster.height; ++y) {
    const uint16_t* row = raster.Row(y);
    for (size_t i = 0; i < rowSamples; ++i) {
      if (raster.bitDepth == 16) {  // PNG samples are big-endian
        // A sample of 0x1234 becomes the bytes 0x12, 0x34.
        bytes[2 * i] = static_cast<uint8_t>(row[i] >> 8);
        bytes[2 * i + 1] = static_cast<uint8_t>(row[i] & 0xFF);
      } else {
        bytes[i] = static_cast<uint8_t>(row[i]);
      }
    }
    png_write_row(png, bytes.data());
    // Called with 1 up to the height while libpng's structures are alive, so the callback must not
    // throw.
    if (job->options->onRow) job->options->onRow(y + 1, raster.height);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool HasPngSignature(const uint8_t* bytes, size_t count) {
  // The count is tested first, so a shorter buffer is never read past its end.
  return count >= 8 && png_sig_cmp(bytes, 0, 8) == 0;
}

bool ReadPng(const std::string& path, Raster* raster, std::string* error) {
  FILE* file = OpenStream(path, "rb");
  if (file == nullptr) {
    *error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> bytes;
  std::vector<png_bytep> rows;
  PngJob job{file, raster, nullptr, nullptr, &bytes, &rows, {{0}, false}};
  const bool ok = DecodeInto(&job);
  std::fclose(file);
  // Thrown only after the file is closed, and before the test of `ok`, so a shortage is not
  // reported as an unreadable PNG.
  if (job.sink.outOfMemory) throw std::bad_alloc();
  if (!ok) {
    *error = path + ": not a readable PNG" +
             (job.sink.message[0] != '\0' ? " (" + std::string(job.sink.message) + ")" : "");
    return false;
  }
  // The bytes are packed without gaps, because decoding leaves 8 or 16 bits a sample; sample i
  // therefore begins at byte i or 2 * i.
  const size_t total = raster->samples.size();
  for (size_t i = 0; i < total; ++i) {
    raster->samples[i] = raster->bitDepth == 16
                             ? static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1])
                             : bytes[i];
  }
  return true;
}

bool WritePng(FILE* file, const std::string& name, const Raster& raster,
              const PngWriteOptions& options, std::string* error) {
  if (!CanWritePng(raster, error)) return false;
  // Room for one row only, reused for every row. It is allocated before libpng starts, so a
  // failure here can throw normally.
  std::vector<uint8_t> bytes(static_cast<size_t>(raster.width) * raster.channels *
                             (raster.bitDepth == 16 ? 2 : 1));
  PngJob job{file, nullptr, &raster, &options, &bytes, nullptr, {{0}, false}};
  const bool ok = EncodeFrom(&job);
  if (job.sink.outOfMemory) throw std::bad_alloc();
  if (!ok) {
    *error = name + ": " + (job.sink.message[0] != '\0' ? job.sink.message : "write failed");
    return false;
  }
  return true;
}
