// The filter module loaded as the host loads it and one filter object of it,
// holding a settings block: what a filter pass and the setup dialog start from.
#pragma once

#include <string>

#include "commands/args.h"
#include "host/flt.h"
#include "modules/module_session.h"

class FilterSession {
 public:
  // Loads the filter module (--module, else the default place), creates a
  // filter and hands it `block` with LoadSettings; false with the reason.
  bool Open(const Options& options, const unsigned char* block, std::string* error);
  // True once the module file is loaded and of the filter's category: a
  // failure of Open after that is the filter object's, not the module file's.
  bool ModuleLoaded() const { return moduleLoaded; }

  ImageFilter* operator->() const { return filter.Get(); }
  const std::string& ModulePath() const { return path; }

  // The block the filter answers (SaveSettings) into `saved`, 16 bytes;
  // false when it asks for another size or gives none.
  bool Save(unsigned char* saved);

 private:
  std::string path;
  bool moduleLoaded = false;
  ModuleSession module;  // declared before the filter: unloads after it ends
  PluginObject<ImageFilter> filter;
};
