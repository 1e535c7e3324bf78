// What one load carries down its steps: made by the load sequence when the
// document is open and dropped when it answers, so a reader holds nothing of
// a load between two of them.
#pragma once

#include <cstdint>

// How a load composites the layers. The host's loads take the banded form on
// the widest lanes the processor has (256 bits, four doubles, where it has
// them); the banded form on 128-bit lanes of two doubles gives the same bits,
// and the per-pixel walk over planes decoded whole is the reference both
// equal. Tests and benchmarks choose one on the reader.
enum class CompositorForm { kBandedWideLanes, kBandedTwoLanes, kPerPixelWalk };

// How the channel readers take rows in: decoded into planes (for the
// per-pixel walk, and every call outside a load), or located for the banded
// compositor, either scanned (each row checked as it is located) or placed by
// the row byte counts alone and checked as the bands decode them.
enum class ChannelIntake { kDecodePlanes, kLocateScanned, kLocateCounted };

struct LoadContext {
  LoadContext() = default;
  explicit LoadContext(CompositorForm form) : compositorForm(form) {}

  bool PerPixelWalk() const { return compositorForm == CompositorForm::kPerPixelWalk; }
  // Whether the banded compositor may take 256-bit lanes.
  bool WideLanes() const { return compositorForm != CompositorForm::kBandedTwoLanes; }
  bool LocatesRows() const { return channelIntake != ChannelIntake::kDecodePlanes; }

  const CompositorForm compositorForm = CompositorForm::kBandedWideLanes;
  ChannelIntake channelIntake = ChannelIntake::kDecodePlanes;
  // Set once rows placed by their counts have been read: a failure from then
  // on may come from a row that doesn't end at its count, and the load then
  // takes its sections again with scanned rows.
  bool countedRowsRead = false;
  // Bytes in the document; 0 or less until a step takes it from the file.
  // It bounds every allocation that a length of the document asks for.
  int64_t documentSize = 0;
};
