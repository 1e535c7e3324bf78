// The project's sample document: a small RGB picture in five layers that
// shows what the reader flattens: transparency, a user mask, clipping and
// several blend modes.
#pragma once

#include "psd_writer.h"

constexpr int kSampleRows = 192;
constexpr int kSampleColumns = 256;

psdw::Document SampleDocument();
