// Answers of the module's class descriptor.
#include "contrast/class_descriptor.h"

#include <new>

#include "common/module_entry.h"
#include "contrast/contrast_filter.h"
#include "contrast/module_texts.h"

ContrastClassDescriptor ContrastClassDesc;

// The host receives the object as its ImageFilter and owns it from here on.
void* ContrastClassDescriptor::CreateInstance(int /*loading*/) {
  ContrastFilter* filter = new (std::nothrow) ContrastFilter();
  return static_cast<ImageFilter*>(filter);
}

const char* ContrastClassDescriptor::ClassName() { return LoadModuleText(kTextClassName); }

DWORD ContrastClassDescriptor::SuperClassId() { return kSuperClassImageFilter; }

ClassId* ContrastClassDescriptor::ClassIdentity(ClassId* out) {
  out->partA = kContrastClassIdA;
  out->partB = kContrastClassIdB;
  return out;
}

const char* ContrastClassDescriptor::Category() { return LoadModuleText(kTextCategory); }
