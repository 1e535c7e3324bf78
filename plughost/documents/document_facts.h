// What plughost itself sees in a document, without the reader module: the
// 26-byte header, the lengths of the sections after it and what the layer
// records use beyond their pixels. It describes a document for `info` and
// says in plain words whether the reader loads it and why not.
#pragma once

#include <cstdint>
#include <string>

#include "documents/layer_features.h"
#include "documents/reader_checks.h"

struct DocumentFacts {
  bool opened = false;
  std::string openError;         // why it could not be opened
  std::string readError;         // why reading it failed; the facts are then not to be trusted
  uint64_t fileSize = 0;
  bool headerRead = false;       // 26 bytes were there
  char signature[4] = {0, 0, 0, 0};
  unsigned version = 0;
  unsigned channels = 0;
  int32_t rows = 0;
  int32_t columns = 0;
  unsigned depth = 0;
  unsigned mode = 0;
  int layers = -1;               // -1 until the layer section is read
  bool mergedStored = false;     // the image data section holds its compression word
  int compression = -1;          // of the merged image
  std::string refusal;           // why the reader would refuse it past the header; empty when it loads
  bool refusalNotTaken = false;  // the refusal is of a kind the reader does not take
  ReaderStep refusalStep = ReaderStep::kNone;  // the reader's step that refuses, past the header
  LayerFeatures layerFeatures;   // from the layer records, as far as they could be read

  bool SignatureOk() const;
  // The reader's kinds: grayscale, indexed or RGB at 8 bits per channel.
  bool ModeSupported() const;
};

// How far InspectDocument reads: as the reader reads (for a verdict), or only
// the header and the layer records (for what a load left out, after the
// reader has loaded the document).
enum class Inspection { kAsTheReader, kLayerRecordsOnly };

// `reserveLimit` is the most bytes the host's storage reserves for an image.
DocumentFacts InspectDocument(const std::string& path, uint64_t reserveLimit,
                              Inspection depth = Inspection::kAsTheReader);

// "grayscale", "RGB", "CMYK", ..., or "colour mode N".
std::string ModeName(unsigned mode);
// "raw", "RLE", "ZIP", "ZIP with prediction", or "compression N".
std::string CompressionName(int compression);

// Why the reader module refuses the document, in the user's terms, from
// plughost's own reading of it as the reader reads it (reader_checks.h);
// empty when it loads. A file that could not be opened or read is said as
// such, before anything.
std::string PlainReason(const DocumentFacts& facts);
// True when the reason is a document of a kind the reader does not take: a
// version, mode or depth, or a channel compression (ZIP) it does not read;
// rather than a file that is not a document, or a damaged one.
bool KindNotSupported(const DocumentFacts& facts);
// The reader's step that refuses the document, kNone when it loads.
ReaderStep RefusingStep(const DocumentFacts& facts);
