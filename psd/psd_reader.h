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

  // Compositor (compositor.cpp).
  bool CompositeLayers(const LayerSet& set, BitmapStorage* storage);
  void CompositePixel(const LayerSet& set, BMM_Color_64* pixel, int x, int y);
  float RangeWeight(const BlendingRanges& ranges, uint8_t red, uint8_t green, uint8_t blue);
  float RampWeight(uint8_t value, const uint8_t range[4]);
  // The row-wise form (compositor_fast.cpp): every row of the storage through
  // `row`, record by record, with the same pixels as CompositePixel's walk.
  // False, with nothing written, when its working tables can't be allocated.
  bool CompositeRows(const LayerSet& set, BitmapStorage* storage, BMM_Color_64* row, int width,
                     int height);
  // Set to have CompositeLayers take the per-pixel walk for every row.
  bool perPixelCompositor = false;

  // Blend modes (blend_modes.cpp).
  int BlendPixel(BlendKey blendKey, BMM_Color_64* pixel, float rangeWeight, float transparencyWeight,
                 float maskWeight, float opacityWeight, uint8_t red, uint8_t green, uint8_t blue);

  const DocumentHeader& Header() const { return header; }

 private:
  DocumentHeader header;  // the document the last info or load operation read
  int64_t documentSize;   // bytes in the document, taken once when a load starts
};
