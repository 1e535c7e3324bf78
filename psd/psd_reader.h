// The reader class: the host's BitmapIO operations plus the inner steps of a
// load, one group per stage of the document. Inner steps answer 1 or 0 and
// report nothing; the host-facing operations report through ProcessImageIOError.
#pragma once

#include <cstdint>
#include <cstdio>

#include "host/bmm.h"
#include "psd/document_header.h"
#include "psd/layer_set.h"

class PsdReader : public BitmapIO {
 public:
  PsdReader();

  // The host's operation table, in its order.
  ~PsdReader() override;                                         // 1
  int ExtensionCount() override;                                 // 2
  const char* ExtensionText(int index) override;                 // 3
  const char* LongDescription() override;                        // 4
  const char* ShortDescription() override;                       // 5
  const char* AuthorText() override;                             // 6
  const char* CopyrightText() override;                          // 7
  unsigned int VersionNumber() override;                         // 8
  int CapabilityFlags() override;                                // 9
  void ShowAboutBox(HWND parent) override;                       // 10
  int Operation12(DWORD first, DWORD second) override;           // 12
  int Operation13() override;                                    // 13
  int Operation14(DWORD word) override;                          // 14
  int Operation15(DWORD word) override;                          // 15
  BMMRES ReadImageInfo(BitmapInfo* info) override;               // 19
  BitmapStorage* LoadDocument(BitmapInfo* info, Bitmap* bitmap, BMMRES* status) override;  // 21
  BMMRES OpenForOutput(BitmapInfo* info, Bitmap* bitmap) override;  // 22
  BMMRES WriteOutput(int frame) override;                        // 23
  int CloseOutput(int flag) override;                            // 24

  // Header (header.cpp).
  int ReadDocumentHeader(FILE* file);

  // Load sequence (load_document.cpp, color_mode_data.cpp).
  // The body of LoadDocument after the file is open; takes no ownership of the file.
  BitmapStorage* LoadFromOpenFile(BitmapInfo* info, Bitmap* bitmap, FILE* file, BMMRES* status);
  int ReadColorModeData(BitmapStorage* storage, FILE* file);
  int SkipImageResources(FILE* file);

  // Layer and mask section (layer_section.cpp, layer_record.cpp).
  int ReadLayerSection(LayerSet& set, FILE* file);
  int ReadLayerRecord(FILE* file, LayerRecord* record);
  int ResolveChannelRoles(LayerRecord* record);
  void ReleaseLayerSet(const LayerSet& set);

  // Channel image data (channel_data.cpp, merged_image.cpp).
  int ReadLayerChannels(FILE* file, LayerRecord* record, int perChannel);
  int ReadRawChannel(FILE* file, LayerRecord* record, int channel, int perChannel);
  int ReadRleChannel(FILE* file, LayerRecord* record, int channel, int perChannel);
  int ReadRawRows(FILE* file, LayerRecord* record, int channel, uint32_t rows, uint32_t width);
  int DecodeRleRows(const uint16_t* counts, FILE* file, LayerRecord* record, int channel,
                    uint32_t rows, uint32_t width);
  int ReadMergedImage(LayerSet& set, FILE* file);
  // The layer section, the merged image when it is needed, and the
  // composite: the steps of a load that read channel data.
  int ReadChannelSections(LayerSet& set, bool* setFilled, BitmapStorage* storage, FILE* file);
  // DecodeRleRows for a set whose rows are located: every row is checked as
  // it would be decoded, and where the canvas rows start is kept instead.
  int LocateRleRows(const uint16_t* counts, FILE* file, LayerRecord* record, int channel,
                    uint32_t rows, uint32_t width);
  // Where the located rows start, every row scanned (rows after the first
  // `skipped` are located), or placed by the counts alone.
  int ScanRleRows(const uint16_t* counts, FILE* file, uint32_t rows, int64_t skipped,
                  ChannelRows& located);
  int PlaceRleRows(const uint16_t* counts, FILE* file, uint32_t rows, int64_t skipped,
                   ChannelRows& located);

  // Compositor (compositor.cpp).
  bool CompositeLayers(const LayerSet& set, BitmapStorage* storage);
  void CompositePixel(const LayerSet& set, BMM_Color_64* pixel, int x, int y);
  float RangeWeight(const BlendingRanges& ranges, uint8_t red, uint8_t green, uint8_t blue);
  float RampWeight(uint8_t value, const uint8_t range[4]);
  // The banded form (banded_compositor.cpp): every row of the storage through
  // `row`, a band of rows at a time, record by record, with the same pixels
  // as CompositePixel's walk. The records' samples come from their planes, or
  // from the set's file for records whose rows are located. False when its
  // working memory can't be allocated (nothing written then) or a located
  // row can't be read or decoded. With `wideLanes` it mixes four columns at
  // a time where the processor has the lanes for it; without, two (the same
  // bits).
  bool CompositeBands(const LayerSet& set, BitmapStorage* storage, BMM_Color_64* row, int width,
                      int height, bool wideLanes);
  // The index rows of an indexed set whose rows are located, a band at a time.
  bool WriteIndexBands(const LayerSet& set, BitmapStorage* storage, int width, int height);
  // Set to have loads decode every plane whole and CompositeLayers take the
  // per-pixel walk for every row: the reference form that the banded one equals.
  bool perPixelCompositor = false;
  // Whether the banded compositor mixes four columns at a time where the
  // processor has the lanes for it; cleared, it keeps to two (the same bits).
  bool wideLanesAllowed = true;
  // How the channel readers take rows in: decoded into planes (the reference
  // form, and every call outside a load), or located for the banded
  // compositor, either scanned (each row checked as it is located) or placed
  // by the row byte counts alone and checked as the bands decode them.
  enum ChannelIntake { kDecodePlanes, kLocateScanned, kLocateCounted };
  ChannelIntake channelIntake = kDecodePlanes;
  // Set once a load with counted rows has read channel data: a failure from
  // then on may come from a row that doesn't end at its count, and the load
  // then takes its sections again with scanned rows.
  bool countedRowsRead = false;

  // Blend modes (blend_modes.cpp).
  int BlendPixel(BlendKey blendKey, BMM_Color_64* pixel, float rangeWeight, float transparencyWeight,
                 float maskWeight, float opacityWeight, uint8_t red, uint8_t green, uint8_t blue);

  const DocumentHeader& Header() const { return header; }

 private:
  DocumentHeader header;  // the document the last info or load operation read
  int64_t documentSize;   // bytes in the document, taken once when a load starts
};
