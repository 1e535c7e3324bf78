#include "png/png_io.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "system/system_io.h"

namespace {

// libpng reports errors by longjmp; the message is kept here first, and
// whether any allocation of libpng's or zlib's failed.
struct PngErrorSink {
  char message[256];
  bool outOfMemory;
};

png_voidp AllocateForPng(png_structp png, png_alloc_size_t size) {
  void* block = std::malloc(size);
  if (block == nullptr) static_cast<PngErrorSink*>(png_get_mem_ptr(png))->outOfMemory = true;
  return block;
}

void FreeForPng(png_structp, png_voidp block) { std::free(block); }

void OnPngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Everything a read or write touches lives in this record, owned by the
// caller, so that the longjmp from libpng leaves no C++ object half done.
struct PngJob {
  FILE* file;
  const PngRowSink* sink;
  const PngShape* shape;  // what is written
  PngShape* found;        // what is read
  const PngRowSource* source;
  const PngWriteOptions* options;
  std::vector<uint8_t>* bytes;     // the rows as PNG stores them
  std::vector<png_bytep>* rows;    // for an interlaced read, one pointer a row
  std::vector<uint16_t>* samples;  // one row as plughost takes it
  PngErrorSink errors;
  bool refused;     // the sink or the source said no
  int systemError;  // errno of a read, write or flush of `file` that failed; 0 when none did
};

// The file's reads, writes and flushes, checked here rather than by libpng,
// which says only "Read Error" or "Write Error" and leaves a failed flush
// unsaid: the system's reason is kept for the message.
void ReadFromFile(png_structp png, png_bytep data, size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (std::fread(data, 1, length, job->file) == length) return;
  if (std::ferror(job->file) != 0) job->systemError = errno;  // else the file ends early
  png_error(png, "Read Error");
}

void WriteToFile(png_structp png, png_bytep data, size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, job->file) == length) return;
  job->systemError = errno;
  png_error(png, "Write Error");
}

void FlushFile(png_structp png) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (std::fflush(job->file) == 0) return;
  job->systemError = errno;
  png_error(png, "Write Error");
}

// The system's words for the errno value `code`.
std::string SystemReason(int code) {
  errno = code;
  return LastSystemError();
}

// Nothing may be thrown between libpng's calls: a shortage is noted instead.
template <typename Step>
bool Guarded(PngJob* job, Step step) {
  try {
    if (step()) return true;
    job->refused = true;
  } catch (const std::bad_alloc&) {
    job->errors.outOfMemory = true;
  }
  return false;
}

// Hands row `y`, stored at `stored`, to the sink.
bool Deliver(PngJob* job, const PngShape& shape, const uint8_t* stored, int y) {
  return Guarded(job, [&] {
    uint16_t* row = job->samples->data();
    const size_t count = shape.RowSamples();
    for (size_t i = 0; i < count; ++i)
      row[i] = shape.bitDepth == 16 ? static_cast<uint16_t>(stored[2 * i] << 8 | stored[2 * i + 1])
                                    : stored[i];
    return job->sink->row(y, row);
  });
}

bool DecodeInto(PngJob* job) {
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &job->errors, OnPngError,
                                             OnPngWarning, &job->errors, AllocateForPng, FreeForPng);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, job, ReadFromFile);
  png_read_info(png, info);
  const int colorType = png_get_color_type(png, info);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  PngShape& shape = *job->found;
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  if (width > 65535 || height > 65535) {
    std::snprintf(job->errors.message, sizeof job->errors.message,
                  "%ux%u is larger than the host's 65535x65535", width, height);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  shape.width = static_cast<int>(width);
  shape.height = static_cast<int>(height);
  shape.channels = png_get_channels(png, info);
  shape.bitDepth = png_get_bit_depth(png, info);
  // Rows come out of an interlaced image only after its last pass, so such an
  // image is read whole; any other a row at a time.
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  if (!Guarded(job, [&] {
        job->bytes->resize(interlaced ? rowBytes * height : rowBytes);
        job->rows->resize(interlaced ? height : 0);
        job->samples->resize(shape.RowSamples());
        return job->sink->begin(shape);
      })) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  uint8_t* bytes = job->bytes->data();
  if (interlaced) {
    for (png_uint_32 y = 0; y < height; ++y) (*job->rows)[y] = bytes + y * rowBytes;
    png_read_image(png, job->rows->data());
  }
  for (png_uint_32 y = 0; y < height; ++y) {
    if (!interlaced) png_read_row(png, bytes, nullptr);
    if (!Deliver(job, shape, interlaced ? bytes + y * rowBytes : bytes, static_cast<int>(y))) {
      png_destroy_read_struct(&png, &info, nullptr);
      return false;
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool EncodeFrom(PngJob* job) {
  const PngShape& shape = *job->shape;
  png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &job->errors, OnPngError,
                                              OnPngWarning, &job->errors, AllocateForPng, FreeForPng);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, job, WriteToFile, FlushFile);
  const int colorType = PngColorType(shape);
  const int level = job->options->level;
  png_set_compression_level(png, level);
  if (level == 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  else if (level <= 3) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(png, info, static_cast<png_uint_32>(shape.width),
               static_cast<png_uint_32>(shape.height), shape.bitDepth, colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!shape.palette.empty()) {
    png_color entries[256];
    const int count = static_cast<int>(shape.palette.size() / 3);
    for (int i = 0; i < count; ++i) {
      entries[i].red = shape.palette[3 * i];
      entries[i].green = shape.palette[3 * i + 1];
      entries[i].blue = shape.palette[3 * i + 2];
    }
    png_set_PLTE(png, info, entries, count);
  }
  png_write_info(png, info);
  const size_t rowSamples = shape.RowSamples();
  uint8_t* bytes = job->bytes->data();
  uint16_t* row = job->samples->data();
  for (int y = 0; y < shape.height; ++y) {
    if (!Guarded(job, [&] { return (*job->source)(y, row); })) {
      png_destroy_write_struct(&png, &info);
      return false;
    }
    for (size_t i = 0; i < rowSamples; ++i) {
      if (shape.bitDepth == 16) {  // PNG samples are big-endian
        bytes[2 * i] = static_cast<uint8_t>(row[i] >> 8);
        bytes[2 * i + 1] = static_cast<uint8_t>(row[i] & 0xFF);
      } else {
        bytes[i] = static_cast<uint8_t>(row[i]);
      }
    }
    png_write_row(png, bytes);
    if (job->options->onRow) job->options->onRow(y + 1, shape.height);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool HasPngSignature(const uint8_t* bytes, size_t count) {
  return count >= 8 && png_sig_cmp(bytes, 0, 8) == 0;
}

bool ReadPngRows(const std::string& path, const PngRowSink& sink, std::string* error) {
  FILE* file = OpenStream(path, "rb");
  if (file == nullptr) {
    *error = path + ": cannot be read (" + LastSystemError() + ")";
    return false;
  }
  std::vector<uint8_t> bytes;
  std::vector<png_bytep> rows;
  std::vector<uint16_t> samples;
  PngShape shape;
  PngJob job{file, &sink, nullptr, &shape, nullptr, nullptr, &bytes, &rows, &samples, {{0}, false}, false, 0};
  const bool ok = DecodeInto(&job);
  std::fclose(file);
  if (job.errors.outOfMemory) throw std::bad_alloc();
  if (!ok && job.systemError != 0) {
    *error = path + ": cannot be read (" + SystemReason(job.systemError) + ")";
  } else if (!ok && !job.refused) {
    *error = path + ": not a readable PNG" +
             (job.errors.message[0] != '\0' ? " (" + std::string(job.errors.message) + ")" : "");
  }
  return ok;
}

bool WritePngRows(FILE* file, const std::string& name, const PngShape& shape,
                  const PngRowSource& source, const PngWriteOptions& options, std::string* error) {
  if (!CanWritePng(shape, error)) return false;
  std::vector<uint8_t> bytes(shape.RowSamples() * (shape.bitDepth == 16 ? 2 : 1));
  std::vector<uint16_t> samples(shape.RowSamples());
  PngJob job{file, nullptr, &shape, nullptr, &source, &options, &bytes, nullptr, &samples, {{0}, false}, false, 0};
  const bool ok = EncodeFrom(&job);
  if (job.errors.outOfMemory) throw std::bad_alloc();
  if (!ok && job.systemError != 0)
    *error = name + ": cannot write (" + SystemReason(job.systemError) + ")";
  else if (!ok && !job.refused)
    *error = name + ": " + (job.errors.message[0] != '\0' ? job.errors.message : "write failed");
  return ok;
}
