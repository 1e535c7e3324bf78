// Freeing the parts of one layer record; ReleaseLayerSet and the failure
// paths of the readers share these.
#pragma once

#include "psd/layer_set.h"

// Frees every row, row table and the plane table of the record, or its
// located rows; planes and channelRows become null.
void FreeRecordPlanes(LayerRecord* record);

// Frees the rows of one channel and its row table; the entry becomes null.
void FreeChannelRows(LayerRecord* record, int channel);

// Frees channel list, mask, blending ranges with their pairs and name; each
// pointer becomes null.
void FreeRecordParts(LayerRecord* record);
