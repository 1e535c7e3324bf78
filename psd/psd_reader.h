// The reader class: the host's BitmapIO operations plus the inner steps of a
// load, one group per stage of the document. Inner steps answer 1 or 0 and
// report nothing; the host-facing operations report through ProcessImageIOError.
#pragma once

#include <cstdint>
#include <cstdio>

#include "host/bmm.h"
#include "psd/document_header.h"
#include "psd/layer_set.h"
#include "psd/load_context.h"
#include "psd/load_failures.h"
#include "psd/record_release.h"

// The two layouts of channel data. In the layer and mask section each channel
// of a record has its own compression word and its own geometry, and a
// channel without a role is passed over; in the image data section one word
// serves every channel, each of them taking the geometry of channel 0.
enum class ChannelLayout { kPerLayer, kMergedImage };

class PsdReader : public BitmapIO {
 public:
  PsdReader();

  // The host's operation table, in its order.
  ~PsdReader() override;                                         // 0
  int ExtensionCount() override;                                 // 1
  const char* ExtensionText(int index) override;                 // 2
  const char* LongDescription() override;                        // 3
  const char* ShortDescription() override;                       // 4
  const char* AuthorText() override;                             // 5
  const char* CopyrightText() override;                          // 6
  unsigned int VersionNumber() override;                         // 7
  int CapabilityFlags() override;                                // 8
  void ShowAboutBox(HWND parent) override;                       // 9
  int Operation12(DWORD first, DWORD second) override;           // 11
  int Operation13() override;                                    // 12
  int Operation14(DWORD word) override;                          // 13
  int Operation15(DWORD word) override;                          // 14
  BMMRES ReadImageInfo(BitmapInfo* info) override;               // 18
  BitmapStorage* LoadDocument(BitmapInfo* info, Bitmap* bitmap, BMMRES* status) override;  // 20
  BMMRES OpenForOutput(BitmapInfo* info, Bitmap* bitmap) override;  // 21
  BMMRES WriteOutput(int frame) override;                        // 22
  int CloseOutput(int flag) override;                            // 23

  // Header (header.cpp).
  int ReadDocumentHeader(FILE* file);

  // The compositor form of every later load (the banded form on the widest
  // lanes until set): copied into each load's context when the load starts.
  void SetCompositorForm(CompositorForm form) { compositorForm = form; }

  // Load sequence (load_document.cpp, color_mode_data.cpp, load_failures.cpp).
  // LoadDocument, also telling which stage refused the load (LoadStage::kNone
  // when none did): every refusal after the storage exists reports the same
  // null text, so tests that must know which one it was ask this.
  BitmapStorage* LoadNotingRefusal(BitmapInfo* info, Bitmap* bitmap, BMMRES* status,
                                   LoadStage* refusedAt);
  // The body of LoadDocument after the file is open; takes no ownership of the file.
  //
  // The steps that hold a layer set or its parts through the holders of
  // record_release.h are noexcept: nothing they call throws, and the promise
  // spares the compiler an unwinding path for each holder. Those paths are
  // laid out ahead of all the module's code and would move its hot loops
  // (a load of 32 layers ran 4 % slower with them).
  BitmapStorage* LoadFromOpenFile(BitmapInfo* info, Bitmap* bitmap, FILE* file, BMMRES* status,
                                  LoadStage* refusedAt = nullptr) noexcept;
  int ReadColorModeData(BitmapStorage* storage, FILE* file);
  int SkipImageResources(FILE* file);

  // Layer and mask section (layer_section.cpp, layer_record.cpp): the
  // records, then every record's channel data.
  int ReadLayerSection(LayerSet& set, FILE* file, LoadContext& context) noexcept;
  int ReadLayerRecords(LayerSet& set, FILE* file, LoadContext& context) noexcept;
  int ReadAllLayerChannels(const LayerSet& set, FILE* file, LoadContext& context);
  int ReadLayerRecord(FILE* file, LayerRecord* record, LoadContext& context) noexcept;
  int ResolveChannelRoles(LayerRecord* record);
  void ReleaseLayerSet(const LayerSet& set);

  // Channel image data (channel_data.cpp, merged_image.cpp).
  int ReadLayerChannels(FILE* file, LayerRecord* record, ChannelLayout layout,
                        LoadContext& context) noexcept;
  int ReadRawChannel(FILE* file, LayerRecord* record, int channel, ChannelLayout layout,
                     LoadContext& context);
  int ReadRleChannel(FILE* file, LayerRecord* record, int channel, ChannelLayout layout,
                     LoadContext& context);
  int ReadRawRows(FILE* file, LayerRecord* record, int channel, uint32_t rows, uint32_t width,
                  const LoadContext& context) noexcept;
  int DecodeRleRows(const uint16_t* counts, FILE* file, LayerRecord* record, int channel,
                    uint32_t rows, uint32_t width, LoadContext& context) noexcept;
  int ReadMergedImage(LayerSet& set, FILE* file, LoadContext& context) noexcept;
  // After the layer section: an indexed document, or one without layers, is
  // built from its merged image, whose pseudo-layer replaces any records the
  // set holds. Answers 1 at once for any other document.
  int ReadMergedImageWhenNeeded(LayerSet& set, FILE* file, LoadContext& context);
  // DecodeRleRows for a set whose rows are located: every row is checked as
  // it would be decoded, and where the canvas rows start is kept instead.
  int LocateRleRows(const uint16_t* counts, FILE* file, LayerRecord* record, int channel,
                    uint32_t rows, uint32_t width, LoadContext& context) noexcept;
  // Where the located rows start, every row scanned (rows after the first
  // `skipped` are located), or placed by the counts alone.
  int ScanRleRows(const uint16_t* counts, FILE* file, uint32_t rows, int64_t skipped,
                  ChannelRows& located);
  int PlaceRleRows(const uint16_t* counts, FILE* file, uint32_t rows, int64_t skipped,
                   ChannelRows& located, LoadContext& context);

  // Compositor (compositor.cpp): every row of the storage, in the context's form.
  bool CompositeLayers(const LayerSet& set, BitmapStorage* storage, const LoadContext& context);
  void CompositePixel(const LayerSet& set, BMM_Color_64* pixel, int x, int y);
  // The range weights (range_weights.cpp), which use no reader state: these
  // forward to the free functions of range_weights.h.
  float RangeWeight(const BlendingRanges& ranges, uint8_t red, uint8_t green, uint8_t blue);
  float RampWeight(uint8_t value, const uint8_t range[4]);
  // The banded form (banded_compositor.cpp): every row of the storage through
  // `row`, a band of rows at a time, record by record, with the same pixels
  // as CompositePixel's walk. The records' samples come from their planes, or
  // from the set's file for records whose rows are located. False when its
  // working memory can't be allocated (nothing written then) or a located
  // row can't be read or decoded. With `wideLanes` its one-product mixes
  // take 256-bit lanes where the processor has them; without, every mix
  // takes 128-bit lanes (the same bits).
  bool CompositeBands(const LayerSet& set, BitmapStorage* storage, BMM_Color_64* row, int width,
                      int height, bool wideLanes);
  // The index rows of an indexed set whose rows are located, a band at a time
  // (compositor.cpp).
  bool WriteIndexBands(const LayerSet& set, BitmapStorage* storage, int width, int height);

  // Blend modes (blend_modes.cpp): forwards to the free BlendPixel of
  // blend_modes.h, which uses no reader state.
  int BlendPixel(BlendKey blendKey, BMM_Color_64* pixel, float rangeWeight, float transparencyWeight,
                 float maskWeight, float opacityWeight, uint8_t red, uint8_t green, uint8_t blue);

  const DocumentHeader& Header() const { return header; }

 private:
  // The stages after the file is open, in file order (RunLoadStages); those
  // that read channel data and composite, taken again with scanned rows when
  // a row placed by its count is out of place (ReadAndComposite); and one
  // pass of these (ReadAndCompositeOnce). Each answers the stage that
  // refused, or LoadStage::kNone; what was made is left in `storage` and
  // `set` for the caller to answer, or to release as that stage's row says.
  LoadStage RunLoadStages(BitmapInfo* info, Bitmap* bitmap, FILE* file, LoadContext& context,
                          BitmapStorage** storage, LayerSet& set);
  LoadStage ReadAndComposite(LayerSet& set, BitmapStorage* storage, FILE* file,
                             LoadContext& context);
  LoadStage ReadAndCompositeOnce(LayerSet& set, BitmapStorage* storage, FILE* file,
                                 LoadContext& context);
  // Width, height and type of the header into `info`; 0 when the type or size
  // is not taken, before the float and integer fields are set.
  int DescribeImage(BitmapInfo* info);
  // Does what the row of the refusing stage says (`set` is null before a set
  // is held): answers null.
  BitmapStorage* RefuseLoad(LoadStage stage, BitmapInfo* info, BMMRES* status, LayerSetBlocks* set,
                            BitmapStorage* storage, LoadStage* refusedAt);

  DocumentHeader header;  // the document the last info or load operation read
  CompositorForm compositorForm = CompositorForm::kBandedWideLanes;
};
