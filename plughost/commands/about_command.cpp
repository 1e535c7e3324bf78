// plughost about MODULE: shows the About box of a module's class (a reader's
// or a filter's ShowAboutBox) over plughost's window, and returns when the
// user closes it.
#include <new>

#include "commands/commands.h"
#include "commands/exit_status.h"
#include "host/bmm.h"
#include "host/flt.h"
#include "modules/dialog_owner.h"
#include "modules/module_session.h"

namespace {

int ShowAbout(const std::string& path) {
  std::string error;
  ModuleSession session;
  if (!session.OpenDescribed(path, &error))
    return session.Module() == nullptr ? Fail(error) : FailLine(error);
  // An object of another category could not be ended safely: none is made.
  const DWORD category = session.Descriptor()->SuperClassId();
  if (category != kSuperClassBitmapIO && category != kSuperClassImageFilter)
    return FailLine(path + ": a class of category " + std::to_string(category) +
                    ", neither a reader nor a filter");
  DialogOwner owner;  // made first: nothing can fail once the object exists
  if (!owner.Create()) return FailWithoutOwner("about", "the module's About box");
  void* object = session.CreateObject(&error);
  if (object == nullptr) return FailLine(error);
  if (category == kSuperClassBitmapIO) {
    PluginObject<BitmapIO> reader;
    reader.Reset(static_cast<BitmapIO*>(object));
    reader->ShowAboutBox(owner.Handle());
  } else {
    PluginObject<ImageFilter> filter;
    filter.Reset(static_cast<ImageFilter*>(object));
    filter->ShowAboutBox(owner.Handle());
  }
  return kExitSuccess;
}

int RunAbout(const Options& options) {
  if (!kModuleDialogsShown) return FailWithoutDialogs("about", "the module's About box");
  const std::string& path = options.positional[0];
  try {
    return ShowAbout(path);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory while showing the About box of " + path);
  }
}

}  // namespace

constexpr Command kAboutCommand{
    CommandId::kAbout, "about", RunAbout, Operands::kModule, ModuleOption::kNotTaken,
    "  plughost about MODULE\n"
    "      show the About box of the module's reader or filter\n"
    "      (setup and about need Windows)\n"};
