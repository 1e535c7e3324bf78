// Builds a LayerSet in memory, records and planes included, for tests of the
// compositor: no file is read. The builder owns every buffer; each buffer is
// exactly as large as the record's geometry says, so a read past it shows
// under the sanitizer build.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "psd/layer_set.h"

namespace compose_test {

typedef std::vector<std::vector<uint8_t>> Plane;

inline Plane Uniform(int rows, int columns, uint8_t value) {
  return Plane(rows, std::vector<uint8_t>(columns, value));
}

// Sample (r, c) = base + r * columns + c.
inline Plane Pattern(int rows, int columns, uint8_t base = 0) {
  Plane plane = Uniform(rows, columns, 0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) plane[r][c] = static_cast<uint8_t>(base + r * columns + c);
  return plane;
}

struct ChannelSpec {
  int16_t id;
  Plane samples;
};

class SetBuilder {
 public:
  // A record over the rectangle with the given channels; roles are resolved
  // as the reader does (gray documents: one channel serves red, green, blue).
  int Add(int32_t top, int32_t left, int32_t bottom, int32_t right,
          const std::vector<ChannelSpec>& channels, bool gray = false) {
    LayerRecord record;
    std::memset(&record, 0, sizeof(record));
    record.top = top;
    record.left = left;
    record.bottom = bottom;
    record.right = right;
    std::memcpy(record.blendKey.code, "norm", 4);
    record.opacity = 255;
    record.channelCount = static_cast<uint16_t>(channels.size());
    infos.emplace_back();
    planeTables.emplace_back();
    record.blueChannel = record.redChannel = record.greenChannel = -1;
    record.transparencyChannel = record.userMaskChannel = -1;
    for (size_t k = 0; k < channels.size(); ++k) {
      infos.back().push_back(ChannelInfo{channels[k].id, 0});
      planeTables.back().push_back(AddPlane(channels[k].samples));
      const int index = static_cast<int>(k);
      switch (channels[k].id) {
        case 0: record.redChannel = index; break;
        case 1: record.greenChannel = index; break;
        case 2: record.blueChannel = index; break;
        case -1: record.transparencyChannel = index; break;
        case -2: record.userMaskChannel = index; break;
        default: break;
      }
    }
    if (gray) record.greenChannel = record.blueChannel = record.redChannel;
    record.channelInfo = infos.back().data();
    record.planes = planeTables.back().data();
    records.push_back(record);
    return static_cast<int>(records.size()) - 1;
  }

  // A record whose red, green and blue are uniform, with an optional uniform
  // transparency channel.
  int AddSolid(int32_t top, int32_t left, int32_t bottom, int32_t right, uint8_t red,
               uint8_t green, uint8_t blue, int alpha = -1) {
    const int rows = bottom - top, columns = right - left;
    std::vector<ChannelSpec> channels = {{0, Uniform(rows, columns, red)},
                                         {1, Uniform(rows, columns, green)},
                                         {2, Uniform(rows, columns, blue)}};
    if (alpha >= 0) channels.push_back({-1, Uniform(rows, columns, static_cast<uint8_t>(alpha))});
    return Add(top, left, bottom, right, channels);
  }

  LayerRecord& Record(int index) { return records[index]; }

  // Gives the record a mask block and, unless `samples` is empty, a user-mask
  // channel holding them.
  void SetMask(int index, int32_t top, int32_t left, int32_t bottom, int32_t right,
               uint8_t defaultColor, uint8_t flags, const Plane& samples) {
    masks.push_back(LayerMaskData{20, top, left, bottom, right, defaultColor, flags, 0});
    records[index].mask = &masks.back();
    if (!samples.empty()) AddChannel(index, -2, samples);
  }

  void AddChannel(int index, int16_t id, const Plane& samples) {
    LayerRecord& record = records[index];
    std::vector<ChannelInfo>& info = infos[index];
    std::vector<RowTable>& table = planeTables[index];
    info.push_back(ChannelInfo{id, 0});
    table.push_back(AddPlane(samples));
    record.channelCount = static_cast<uint16_t>(info.size());
    record.channelInfo = info.data();
    record.planes = table.data();
    const int position = static_cast<int>(info.size()) - 1;
    if (id == -2) record.userMaskChannel = position;
    if (id == -1) record.transparencyChannel = position;
  }

  // Blending ranges with exactly `pairs` stored behind the fixed fields.
  void SetRanges(int index, std::array<uint8_t, 4> gray,
                 const std::vector<std::array<uint8_t, 8>>& pairs) {
    BlendingRanges block;
    std::memset(&block, 0, sizeof(block));
    block.length = static_cast<uint32_t>(8 + 8 * pairs.size());
    std::memcpy(block.graySource, gray.data(), 4);
    block.channelRanges = nullptr;
    if (!pairs.empty()) {
      pairBytes.emplace_back();
      for (const auto& pair : pairs) pairBytes.back().insert(pairBytes.back().end(), pair.begin(), pair.end());
      block.channelRanges = pairBytes.back().data();
    }
    ranges.push_back(block);
    records[index].blendingRanges = &ranges.back();
  }

  LayerSet Set() {
    LayerSet set = {};
    set.records = records.empty() ? nullptr : records.data();
    set.count = static_cast<int32_t>(records.size());
    return set;
  }

 private:
  RowTable AddPlane(const Plane& samples) {
    rowTables.emplace_back();
    for (const auto& row : samples) {
      rows.push_back(row);
      rowTables.back().push_back(rows.back().data());
    }
    return rowTables.back().data();
  }

  std::vector<LayerRecord> records;
  std::deque<std::vector<ChannelInfo>> infos;
  std::deque<std::vector<RowTable>> planeTables;
  std::deque<std::vector<SampleRow>> rowTables;
  std::deque<std::vector<uint8_t>> rows;
  std::deque<LayerMaskData> masks;
  std::deque<BlendingRanges> ranges;
  std::deque<std::vector<uint8_t>> pairBytes;
};

}  // namespace compose_test
