// Where a document keeps its lengths, counts and sizes: found by walking the
// sections and layer records as the writer lays them out, for the sweep's
// length-field mutations. The walk stops quietly where the bytes end or stop
// making sense.
#pragma once

#include <cstddef>
#include <vector>

#include "psd_writer.h"

namespace regression {

struct Field {
  size_t offset;
  int width;  // 1, 2 or 4 bytes, big-endian
};

std::vector<Field> LengthFields(const psdw::Bytes& document);

}  // namespace regression
