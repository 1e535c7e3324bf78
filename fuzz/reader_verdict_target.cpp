#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "documents/document_facts.h"
#include "fuzz_targets.h"
#include "host/standin.h"
#include "psd/load_failures.h"
#include "psd/psd_reader.h"

namespace fuzz {

namespace {

// A file with a name in the temporary folder, rewritten for each input and
// removed at exit. plughost and the reader open a document by its path, and
// plughost takes a path for what it names (an in-memory file's name under
// /proc leads to no file); a stream over memory could not seek past its end,
// as a file can.
class NamedFile {
 public:
  NamedFile() {
    const char* folder = std::getenv("TMPDIR");
    path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/reader-verdict-XXXXXX";
    descriptor = mkstemp(&path[0]);
  }
  ~NamedFile() {
    if (descriptor < 0) return;
    close(descriptor);
    unlink(path.c_str());
  }
  NamedFile(const NamedFile&) = delete;
  NamedFile& operator=(const NamedFile&) = delete;
  const char* Path() const { return path.c_str(); }
  bool Fill(const uint8_t* data, size_t size) {
    if (descriptor < 0 || ftruncate(descriptor, 0) != 0) return false;
    for (size_t done = 0; done < size;) {
      const ssize_t n = pwrite(descriptor, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  std::string path;
  int descriptor = -1;
};

// The reader's stage of plughost's step.
LoadStage StageOf(ReaderStep step) {
  switch (step) {
    case ReaderStep::kNone: return LoadStage::kNone;
    case ReaderStep::kOpen: return LoadStage::kOpenFile;
    case ReaderStep::kHeader: return LoadStage::kHeader;
    case ReaderStep::kSupportedType: return LoadStage::kSupportedType;
    case ReaderStep::kReserveImage: return LoadStage::kReserveImage;
    case ReaderStep::kColourModeData: return LoadStage::kColorModeData;
    case ReaderStep::kImageResources: return LoadStage::kImageResources;
    case ReaderStep::kLayerSection: return LoadStage::kLayerSection;
    case ReaderStep::kMergedImage: return LoadStage::kMergedImage;
  }
  return LoadStage::kNone;
}

}  // namespace

int ReaderVerdictInput(const uint8_t* data, size_t size) {
  static NamedFile file;
  if (!file.Fill(data, size)) Fail("cannot write the input to a file");
  StandInResetBitmapState();
  StandInSetReserveLimit(kFuzzReserveLimit);

  PsdReader reader;
  BitmapInfo info;
  info.SetPath(file.Path());
  Bitmap bitmap(StandInManager(), nullptr);
  BMMRES status = 0;
  LoadStage refusedAt = LoadStage::kNone;
  BitmapStorage* storage = reader.LoadNotingRefusal(&info, &bitmap, &status, &refusedAt);
  const bool loaded = storage != nullptr;
  delete storage;

  const DocumentFacts facts = InspectDocument(file.Path(), StandInReserveLimit());
  const std::string reason = PlainReason(facts);
  const LoadStage step = StageOf(RefusingStep(facts));
  if (loaded == reason.empty() && step == refusedAt) return 0;
  std::fprintf(stderr, "reader: %s at stage %d; plughost: stage %d, \"%s\"\n", loaded ? "loads" : "refuses",
               static_cast<int>(refusedAt), static_cast<int>(step), reason.c_str());
  if (loaded != reason.empty())
    Fail(loaded ? "plughost refuses a document the reader loads"
                : "the reader refuses a document in which plughost finds nothing wrong");
  Fail("plughost's reason is of another step than the reader's refusal");
}

}  // namespace fuzz
