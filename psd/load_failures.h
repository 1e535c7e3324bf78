// How a load can fail: its stages in the order it runs them, and for each
// what the host's error reporter is told and what the load undoes when that
// stage refuses. The load sequence does what the refusing stage's row says,
// in a fixed order: the report first, then the layer set released, then the
// storage destroyed; the file's holder closes the file last.
#pragma once

#include "host/bmm.h"

enum class LoadStage {
  kOpenState,       // the reader was opened for output
  kOpenFile,        // the document can't be opened
  kHeader,          // header short, not "8BPS", or a version other than 1
  kSupportedType,   // mode and depth not taken, or a size beyond the host's 16 bits
  kCreateStorage,   // the bitmap manager made no storage
  kReserveImage,    // the storage refused ReserveImage
  kColorModeData,   // short read, a palette that doesn't fit, or no memory for it
  kImageResources,  // the section's length can't be read
  kLayerSection,    // ReadLayerSection answered 0
  kMergedImage,     // the merged image, when the document is built from it
  kComposite,       // CompositeLayers answered false
  kNone,            // no stage refused: the load answered a storage
};

struct LoadReport {
  enum Form { kCode, kUnsupportedText, kNullText };
  Form form;
  int code;  // kIOError... for kCode
};

// What is left when the stage refuses. A storage exists from kReserveImage
// on, a layer set only at kComposite: a refused layer section or merged image
// has already freed what it read. The file is not in the table: the holder of
// whoever opened it closes it.
enum class StorageOnFailure { kNoneMade, kDestroyed };
enum class LayerSetOnFailure { kNoneHeld, kReleased };

struct LoadFailure {
  LoadStage stage;
  LoadReport report;
  StorageOnFailure storage;
  LayerSetOnFailure layerSet;
};

// The row of a stage other than kNone.
const LoadFailure& FailureAt(LoadStage stage);

// Tells `reporter`'s error reporter what `report` says against `info` and
// answers the reporter's result.
BMMRES ReportLoadFailure(BitmapIO& reporter, BitmapInfo* info, const LoadReport& report);
