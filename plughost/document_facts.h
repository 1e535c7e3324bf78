// What plughost itself sees in a document, without the reader module: the
// 26-byte header, the lengths of the sections after it and what the layer
// records use beyond their pixels. It describes a document for `info` and
// says in plain words why one cannot be loaded.
#pragma once

#include <cstdint>
#include <string>

#include "layer_features.h"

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
  std::string truncation;        // where the file ends too early; empty when it does not
  LayerFeatures layerFeatures;   // from the layer records, as far as they could be read

  bool SignatureOk() const;
  // The reader's kinds: grayscale, indexed or RGB at 8 bits per channel.
  bool ModeSupported() const;
};

DocumentFacts InspectDocument(const std::string& path);

// "grayscale", "RGB", "CMYK", ..., or "colour mode N".
std::string ModeName(unsigned mode);
// "raw", "RLE", "ZIP", "ZIP with prediction", or "compression N".
std::string CompressionName(int compression);

// Why the document cannot be loaded, in the user's terms, as far as the
// header and the section lengths show it; empty when they show nothing wrong.
// A file that could not be opened or read is said as such, before anything.
std::string PlainReason(const DocumentFacts& facts);
// True when the reason is a document of a kind the reader does not take
// (rather than a file that is not a document, or a damaged one).
bool KindNotSupported(const DocumentFacts& facts);
