// plughost info FILE.psd [--json]: the document's size and type as the
// reader's ReadImageInfo describes them.
#include <cstdio>

#include "commands.h"
#include "reader_session.h"

namespace {

// Words for the text output only; the JSON output carries the bare number.
const char* TypeName(int type) {
  switch (type) {
    case kImageTypeIndexed8: return "8-bit indexed";
    case kImageTypeGray8: return "8-bit grayscale";
    case kImageTypeRgb8: return "8-bit RGB";
    case kImageTypeNone: return "not supported";
    default: return "unknown";
  }
}

}  // namespace

int RunInfo(const Options& options) {
  ReaderSession reader;
  std::string error;
  if (!reader.Open(ReaderModulePath(options), &error)) return Fail(error);
  BitmapInfo info;
  // A type the reader calls kImageTypeNone is no failure here: as long as ReadInfo succeeds, the
  // document is described as "not supported" and the command still returns 0.
  if (!reader.ReadInfo(options.positional[0], &info, &error)) return Fail(error);
  if (options.json) {
    std::printf("{\"width\":%u,\"height\":%u,\"type\":%d}\n", info.width, info.height, info.type);
  } else {
    std::printf("width: %u\nheight: %u\ntype: %d (%s)\n", info.width, info.height, info.type,
                TypeName(info.type));
  }
  return 0;
}
