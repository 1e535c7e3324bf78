// Construction, destruction and identity answers of the filter.
#include "common/module_entry.h"
#include "contrast/contrast_filter.h"

#include "contrast/module_texts.h"

ContrastFilter::ContrastFilter()
    : settings{0, 0, 0.0f, 0.0f},
      contrastSpinner(nullptr),
      brightnessSpinner(nullptr) {}

// The transfer table's holder gives the table back.
ContrastFilter::~ContrastFilter() = default;

const char* ContrastFilter::ShortDescription() { return LoadModuleText(kTextClassName); }

const char* ContrastFilter::AuthorText() { return kAuthorText; }

const char* ContrastFilter::CopyrightText() { return kCopyrightText; }

unsigned int ContrastFilter::VersionNumber() { return 100; }

// Bits 1 and 2: the host may show this filter's About box and setup dialog.
DWORD ContrastFilter::CapabilityFlags() { return 6; }

float UsableSetting(float value) {
  if (!(value == value)) return 0.0f;  // not a number
  if (value < -1.0f) return -1.0f;
  if (value > 1.0f) return 1.0f;
  return value;
}
