/*
 * Brings a filter object to the point where it can run: the module is loaded and checked for its
 * category, then the object is created and given its settings.
 */
#include "modules/filter_session.h"

#include "modules/module_paths.h"
#include "modules/settings_block.h"

bool FilterSession::Open(const Options& options, const unsigned char* block, std::string* error) {
  // The leading :: is needed because the member function of the same name hides the free one.
  path = ::ModulePath(options.modulePath, kFilterModuleName);
  if (!module.OpenKind(path, kSuperClassImageFilter, error)) return false;
  moduleLoaded = true;
  filter.Reset(static_cast<ImageFilter*>(module.CreateObject(error)));
  if (filter.Get() == nullptr) return false;
  // LoadSettings takes a writable pointer; the filter only reads the block.
  if (filter->LoadSettings(const_cast<unsigned char*>(block)) != 1) {
    *error = "the filter refused the settings block (version word " +
             std::to_string(SettingsVersion(block)) + ", it takes " +
             std::to_string(kSettingsVersion) + ")";
    return false;
  }
  return true;
}

bool FilterSession::Save(unsigned char* saved) {
  // The size is checked first, so SaveSettings is not called on the 16-byte buffer when the filter
  // wants another size.
  return filter->SettingsSize() == static_cast<int>(kSettingsBlockSize) &&
         filter->SaveSettings(saved) == 1;
}
