// PsdClassDesc: tells the host about the reader class and makes readers.
#include <new>

#include "common/module_entry.h"
#include "psd/class_descriptor.h"
#include "psd/module_text.h"
#include "psd/psd_reader.h"

namespace {

constexpr DWORD kPsdClassIdA = 0x03671933;
constexpr DWORD kPsdClassIdB = 0;

class PsdClassDesc : public ClassDescriptor {
 public:
  void* CreateInstance(int /*loading*/) override {
    // The global allocation operator: memory is released if construction throws.
    PsdReader* reader = new (std::nothrow) PsdReader();
    // The host receives the object as its BitmapIO.
    return static_cast<BitmapIO*>(reader);
  }
  const char* ClassName() override { return LoadModuleText(kTextShortName); }
  DWORD SuperClassId() override { return kSuperClassBitmapIO; }
  ClassId* ClassIdentity(ClassId* out) override {
    out->partA = kPsdClassIdA;
    out->partB = kPsdClassIdB;
    return out;
  }
  const char* Category() override { return LoadModuleText(kTextLongName); }
};

// Static initialisation gives it its operation table before the library entry runs.
PsdClassDesc psdClassDesc;

}  // namespace

ClassDescriptor* PsdDescriptor() { return &psdClassDesc; }
