// The image filter: rewrites red, green and blue of a 16-bit bitmap through a
// contrast transfer table plus a brightness offset.
#pragma once

#include <cstdint>

#include "contrast/contrast_settings.h"
#include "contrast/local_block.h"
#include "host/core.h"
#include "host/flt.h"
#include "platform/win.h"

constexpr int kTransferTableSize = 65536;

class ContrastFilter : public ImageFilter {
 public:
  ContrastFilter();

  // Virtual operations in the host's order (the ones not listed are the base's).
  ~ContrastFilter() override;                      // 0
  const char* ShortDescription() override;         // 1
  const char* AuthorText() override;               // 2
  const char* CopyrightText() override;            // 3
  unsigned int VersionNumber() override;           // 4
  DWORD CapabilityFlags() override;                // 5
  int ShowAboutBox(HWND parent) override;          // 6
  int ShowSetupDialog(HWND parent) override;       // 7
  int ApplyFilter(HWND hostWindow) override;       // 12
  int SettingsSize() override;                     // 16
  int LoadSettings(void* block) override;          // 17
  int SaveSettings(void* block) override;          // 18

  // Replaces the held table with one built from the current contrast; 0 when
  // the table's memory is not available (the filter then holds none). The
  // table stays until the next build or the filter's destruction.
  int BuildTransferTable();
  // The setup dialog's messages, routed here by the module's dialog procedure.
  INT_PTR HandleSetupMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

  LocalBlock<uint16_t> transferTable;  // 65,536 entries from the local heap, or none
  ContrastSettings settings;
  ISpinnerControl* contrastSpinner;    // valid only while the setup dialog is open
  ISpinnerControl* brightnessSpinner;  // likewise
};

// Contrast and brightness as the table and the pass use them: a loaded block
// is kept as it stands, but a value outside -1..1 works as the nearest limit
// and one that is not a number as 0.
float UsableSetting(float value);
