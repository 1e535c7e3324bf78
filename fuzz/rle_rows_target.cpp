// Input layout: rows (byte 0, taken modulo 33), columns (byte 1), layout
// (byte 2 modulo 5: 0 one channel as in a layer record, k > 0 the merged
// layout of k channels), then the row byte counts and the encoded rows as the
// file holds them after the compression word.
#include <cstdlib>
#include <vector>

#include "fuzz_targets.h"
#include "memory_file.h"
#include "psd/psd_reader.h"
#include "psd/record_release.h"

namespace fuzz {

namespace {

typedef std::vector<uint8_t> Row;

// PackBits as the format defines it, read from a buffer: every row stops once
// its count is consumed (its last run may reach past it), must hold exactly
// W samples, and no run may carry it past W.
bool ReferenceDecode(const uint8_t* in, size_t size, int channels, int rows, int columns,
                     std::vector<std::vector<Row>>* planes) {
  const size_t countBytes = size_t{2} * static_cast<size_t>(channels) * static_cast<size_t>(rows);
  if (size < countBytes) return false;
  size_t pos = countBytes;
  planes->assign(static_cast<size_t>(channels), {});
  for (int k = 0; k < channels; ++k) {
    for (int r = 0; r < rows; ++r) {
      const size_t entry = static_cast<size_t>(k) * static_cast<size_t>(rows) + static_cast<size_t>(r);
      const unsigned count = (unsigned{in[2 * entry]} << 8) | in[2 * entry + 1];
      Row row;
      unsigned consumed = 0;
      while (consumed < count) {
        if (pos >= size) return false;
        const unsigned header = in[pos++];
        ++consumed;
        if (header < 128) {
          const size_t literal = header + 1;
          if (row.size() + literal > static_cast<size_t>(columns) || size - pos < literal) return false;
          row.insert(row.end(), in + pos, in + pos + literal);
          pos += literal;
          consumed += static_cast<unsigned>(literal);
        } else if (header > 128) {
          const size_t repeat = 257 - header;
          if (row.size() + repeat > static_cast<size_t>(columns) || pos >= size) return false;
          row.insert(row.end(), repeat, in[pos++]);
          ++consumed;
        }
      }
      if (row.size() != static_cast<size_t>(columns)) return false;
      (*planes)[static_cast<size_t>(k)].push_back(row);
    }
  }
  return true;
}

}  // namespace

int RleRowsInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int rows = data[0] % 33;
  const int columns = data[1];
  const int layout = data[2] % 5;
  const ChannelLayout channelLayout =
      layout == 0 ? ChannelLayout::kPerLayer : ChannelLayout::kMergedImage;
  const int channels = layout == 0 ? 1 : layout;
  const uint8_t* payload = data + 3;
  const size_t payloadSize = size - 3;

  // The stream as ReadLayerChannels sees it: the compression word 1, then the payload.
  std::vector<uint8_t> stream = {0, 1};
  stream.insert(stream.end(), payload, payload + payloadSize);
  MemoryFile file(stream.data(), stream.size());
  if (!file.Get()) Fail("no stream over the input");

  std::vector<ChannelInfo> channelInfo(static_cast<size_t>(channels));
  for (int k = 0; k < channels; ++k) channelInfo[static_cast<size_t>(k)] = {static_cast<int16_t>(k), 0};
  LayerRecord record = {};
  record.bottom = rows;
  record.right = columns;
  record.channelCount = static_cast<uint16_t>(channels);
  record.channelInfo = channelInfo.data();

  PsdReader reader;
  LoadContext context;
  const int answer = reader.ReadLayerChannels(file.Get(), &record, channelLayout, context);
  std::vector<std::vector<Row>> expected;
  const bool decodes = ReferenceDecode(payload, payloadSize, channels, rows, columns, &expected);

  if (answer != (decodes ? 1 : 0)) Fail("the decoder and the reference disagree on success");
  if (answer) {
    if (record.planes == nullptr) Fail("a decoded record has no planes");
    if (rows > 0 && columns > 0) {
      for (int k = 0; k < channels; ++k) {
        for (int r = 0; r < rows; ++r) {
          const Row& want = expected[static_cast<size_t>(k)][static_cast<size_t>(r)];
          const uint8_t* got = record.planes[k][r];
          if (got == nullptr || !std::equal(want.begin(), want.end(), got))
            Fail("a decoded row differs from the reference");
        }
      }
    }
    FreeRecordPlanes(&record);
  } else if (record.planes != nullptr) {
    Fail("a failed read left planes behind");
  }
  return 0;
}

}  // namespace fuzz
