// Where plughost's outputs go: a directory is refused, a link is followed, a
// device, FIFO or - is written in place, an existing file keeps its mode, a
// folder that cannot take the file is named; a signal while writing leaves
// no temporary file; the output's extension, in any case, says PNG or CSV.
// Each case checks everything else in the folder too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "plughost_runner.h"
#include "psd_writer.h"

namespace {

namespace fs = std::filesystem;

const std::vector<unsigned char> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(const std::vector<unsigned char>& bytes) {
  return bytes.size() > 8 && std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

// Each entry of a folder: its kind, permission bits, and its bytes or link target.
typedef std::map<std::string, std::string> FolderState;

FolderState StateOf(const std::string& folder) {
  FolderState state;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string path = entry.path().string();
    struct stat st;
    lstat(path.c_str(), &st);
    std::string what = std::to_string(st.st_mode);
    if (S_ISLNK(st.st_mode)) what += " -> " + fs::read_symlink(entry.path()).string();
    else if (S_ISREG(st.st_mode)) {
      const std::vector<unsigned char> bytes = FileBytes(path);
      what += " " + std::string(bytes.begin(), bytes.end());
    }
    state[entry.path().filename().string()] = what;
  }
  return state;
}

unsigned ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

struct Case {
  const char* name;
  // Prepares the folder and answers the output to name.
  std::function<std::string(const ScratchDir&)> prepare;
  int status;
  const char* message;                                      // "" for none
  std::vector<std::string> changed;                         // entries allowed to change
  std::function<void(const ScratchDir&, const RunResult&)> check;  // further checks
};

TEST(Outputs, NeverHarmWhatIsThere) {
  const psdw::Bytes document = psdw::FlatGray(2, 3, {{0, 1, 2}, {3, 4, 5}}).Build();
  const Case cases[] = {
      {"an empty directory",
       [](const ScratchDir& dir) {
         fs::create_directory(dir.File("out"));
         return dir.File("out");
       },
       1, ": is a directory; name a file to write (--out-dir DIR writes into a folder)", {},
       [](const ScratchDir& dir, const RunResult&) { EXPECT_TRUE(fs::is_empty(dir.File("out"))); }},
      {"a link to a file of mode 640",
       [](const ScratchDir& dir) {
         dir.Put("target.png", {'o', 'l', 'd'});
         chmod(dir.File("target.png").c_str(), 0640);
         fs::create_symlink("target.png", dir.File("link.png"));
         return dir.File("link.png");
       },
       0, "", {"target.png"},
       [](const ScratchDir& dir, const RunResult&) {
         EXPECT_TRUE(fs::is_symlink(dir.File("link.png")));
         EXPECT_TRUE(IsPng(FileBytes(dir.File("target.png"))));
         EXPECT_EQ(ModeOf(dir.File("target.png")), 0640u);
       }},
      {"a dangling link",
       [](const ScratchDir& dir) {
         fs::create_symlink("made.png", dir.File("link.png"));
         return dir.File("link.png");
       },
       0, "", {"made.png"},
       [](const ScratchDir& dir, const RunResult&) {
         EXPECT_TRUE(fs::is_symlink(dir.File("link.png")));
         EXPECT_TRUE(IsPng(FileBytes(dir.File("made.png"))));
       }},
      {"a file of mode 600",
       [](const ScratchDir& dir) {
         const std::string path = dir.Put("out.png", {'o', 'l', 'd'});
         chmod(path.c_str(), 0600);
         return path;
       },
       0, "", {"out.png"},
       [](const ScratchDir& dir, const RunResult&) {
         EXPECT_TRUE(IsPng(FileBytes(dir.File("out.png"))));
         EXPECT_EQ(ModeOf(dir.File("out.png")), 0600u);
       }},
      {"a device", [](const ScratchDir&) { return std::string("/dev/null"); }, 0, "", {},
       [](const ScratchDir&, const RunResult&) {
         struct stat st;
         ASSERT_EQ(stat("/dev/null", &st), 0);
         EXPECT_TRUE(S_ISCHR(st.st_mode));
       }},
      {"standard output", [](const ScratchDir&) { return std::string("-"); }, 0, "", {},
       [](const ScratchDir&, const RunResult& run) {
         EXPECT_TRUE(IsPng(std::vector<unsigned char>(run.out.begin(), run.out.end())));
       }},
      {"a missing folder", [](const ScratchDir& dir) { return dir.File("nowhere/out.png"); }, 1,
       "", {}, [](const ScratchDir& dir, const RunResult& run) {
         EXPECT_EQ(run.err, dir.File("nowhere/out.png") + ": cannot create a file in " +
                                dir.File("nowhere") + " (no such folder)\n");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string in = dir.Put("in.psd", document);
    const std::string out = c.prepare(dir);
    FolderState before = StateOf(dir.File(""));
    const RunResult run = RunPlughost({"load", in, out});
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.message[0] != '\0') {
      EXPECT_EQ(run.err, out + c.message + "\n");
    }
    if (c.status == 0) {
      EXPECT_EQ(run.err, "");
    }
    FolderState after = StateOf(dir.File(""));
    for (const std::string& name : c.changed) before.erase(name), after.erase(name);
    EXPECT_EQ(after, before);
    if (c.check) c.check(dir, run);
  }
}

// A FIFO is written in place, to whoever reads it.
TEST(Outputs, FifoIsWrittenAsAStream) {
  ScratchDir dir;
  const std::string in = dir.Put("in.psd", psdw::FlatGray(1, 2, {{9, 8}}).Build());
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<unsigned char> read;
  std::thread reader([&] { read = FileBytes(fifo); });
  const RunResult run = RunPlughost({"load", in, fifo});
  // Should plughost never have opened the FIFO, the reader still waits for a writer.
  const int release = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (release >= 0) close(release);
  reader.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(IsPng(read));
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.psd", "pipe"}));
}

// "-" as the input reads standard input.
TEST(Outputs, StandardInputAndOutput) {
  ScratchDir dir;
  const std::string in = dir.Put("in.psd", psdw::FlatGray(1, 2, {{9, 8}}).Build());
  const RunResult run = RunPlughost({"load", "-", dir.File("out.png")}, {}, false, in);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(IsPng(FileBytes(dir.File("out.png"))));
  const RunResult info = RunPlughost({"info", "-", "--json"}, {}, false, in);
  EXPECT_EQ(info.out.rfind("{\"file\":\"(standard input)\",\"mode\":\"grayscale\"", 0), 0u) << info.out;
  const RunResult empty = RunPlughost({"load", "-", dir.File("none.png")});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "(standard input): empty file, not a PSD document\n");
}

// A folder the user may not write to; root writes anywhere, so the row is
// left out for root (the missing folder above fails for root too).
TEST(Outputs, ReadOnlyFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  ScratchDir dir;
  const std::string in = dir.Put("in.psd", psdw::FlatGray(1, 1, {{9}}).Build());
  fs::create_directory(dir.File("locked"));
  chmod(dir.File("locked").c_str(), 0555);
  const RunResult run = RunPlughost({"load", in, dir.File("locked/out.png")});
  chmod(dir.File("locked").c_str(), 0755);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, dir.File("locked/out.png") + ": cannot create a file in " +
                         dir.File("locked") + " (permission denied)\n");
  EXPECT_TRUE(fs::is_empty(dir.File("locked")));
}

// Ended at each moment of a conversion, by a signal from outside while
// PLUGHOST_PAUSE_AT holds plughost there, or by one it raises itself halfway
// through writing: plughost ends as the signal would (Ctrl-C in the filter
// pass stops the pass instead), nothing is left beside the output, the old
// output is untouched, and the copy of standard input goes too; a signal
// that comes while the finished output is put in place waits until it is
// there whole. SIGKILL,
// which nothing can catch, leaves nothing either where the output is
// written without a name until it is placed (O_TMPFILE, as on ext4 and
// tmpfs).
TEST(Outputs, EndedAtAnyMomentLeavesNothing) {
  const struct {
    const char* command;  // load or filter
    const char* moment;   // PLUGHOST_PAUSE_AT, or null for a raised signal
    const char* raised;   // PLUGHOST_SIGNAL_WHILE_WRITING
    int signal;
    bool fromStandardInput;
    int status;
    const char* message;  // what stderr holds
    bool placed;          // the output was put in place before the signal took effect
  } cases[] = {
      {"load", nullptr, "INT", SIGINT, false, 130, "", false},
      {"load", nullptr, "TERM", SIGTERM, false, 128 + SIGTERM, "", false},
      {"load", nullptr, "HUP", SIGHUP, false, 128 + SIGHUP, "", false},
      {"load", nullptr, "TERM", SIGTERM, true, 128 + SIGTERM, "", false},
      {"load", "load", nullptr, SIGINT, false, 130, "", false},
      {"load", "load", nullptr, SIGINT, true, 130, "", false},
      {"load", "write", nullptr, SIGINT, false, 130, "", false},
      {"load", "write", nullptr, SIGHUP, true, 128 + SIGHUP, "", false},
      {"filter", "load", nullptr, SIGINT, false, 130, "", false},
      {"filter", "filter", nullptr, SIGINT, false, 130,
       "plughost: interrupted; the filter stopped at row 1; nothing written\n", false},
      {"filter", "filter", nullptr, SIGTERM, true, 128 + SIGTERM, "", false},
      {"filter", "write", nullptr, SIGINT, false, 130, "", false},
      {"load", "write", nullptr, SIGKILL, false, 128 + SIGKILL, "", false},
      {"filter", "write", nullptr, SIGKILL, false, 128 + SIGKILL, "", false},
      {"load", "place", nullptr, SIGINT, false, 130, "", true},
      {"filter", "place", nullptr, SIGTERM, true, 128 + SIGTERM, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " at " + (c.moment ? c.moment : "raised") + ", signal " +
                 std::to_string(c.signal) + (c.fromStandardInput ? ", from standard input" : ""));
    ScratchDir dir, temporary, pause;
    const std::string in = dir.Put("in.psd", psdw::FlatGray(4, 2, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}).Build());
    dir.Put("out.png", {'o', 'l', 'd'});
    const FolderState before = StateOf(dir.File(""));
    const std::string ready = pause.File("ready");
    Environment environment{{"TMPDIR", temporary.File("")}};
    if (c.moment != nullptr)
      environment.insert(environment.end(), {{"PLUGHOST_PAUSE_AT", c.moment}, {"PLUGHOST_PAUSE_FILE", ready}});
    else
      environment.push_back({"PLUGHOST_SIGNAL_WHILE_WRITING", c.raised});
    std::vector<std::string> args{c.command, c.fromStandardInput ? "-" : in, dir.File("out.png")};
    if (args[0] == "filter") args.insert(args.end(), {"--brightness", "0.5"});  // else no pass runs
    const RunResult run = RunPlughostWhile(args, environment, c.fromStandardInput ? in : "/dev/null", [&](int pid) {
      if (c.moment == nullptr) return;
      for (int waited = 0; !fs::exists(ready) && waited < 10000; waited += 5) usleep(5000);
      kill(pid, c.signal);
      fs::remove(ready);  // should the signal not end it, plughost goes on
    });
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, c.message);
    if (c.placed) {
      EXPECT_TRUE(IsPng(FileBytes(dir.File("out.png"))));
      EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.psd", "out.png"}));
    } else {
      EXPECT_EQ(StateOf(dir.File("")), before);
    }
    EXPECT_EQ(temporary.Names(), std::vector<std::string>{});
  }
}

// curve writes a plot for .png in any case and CSV for anything else; an
// output named for another image format is refused before the input is
// looked at (it is not there), for every command that writes an image.
TEST(Outputs, TheExtensionSaysTheFormat) {
  ScratchDir dir;
  for (const char* name : {"c.png", "C.PNG", "c.Png"}) {
    const RunResult run = RunPlughost({"curve", dir.File(name)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(IsPng(FileBytes(dir.File(name)))) << name;
  }
  for (const char* name : {"c.csv", "C.CSV", "c.txt", "c"}) {
    const RunResult run = RunPlughost({"curve", dir.File(name)});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<unsigned char> text = FileBytes(dir.File(name));
    EXPECT_EQ(std::string(text.begin(), text.begin() + std::min<size_t>(text.size(), 13)),
              "input,output\n")
        << name;
  }
  const std::vector<std::string> before = dir.Names();
  const std::string gone = dir.File("gone.psd");
  const struct {
    std::vector<std::string> args;
    const char* extension;
  } refused[] = {
      {{"load", gone, "a.jpg"}, ".jpg"},   {{"load", gone, "a.JPEG"}, ".JPEG"},
      {{"filter", gone, "a.Tif"}, ".Tif"}, {{"filter", gone, "a.tiff"}, ".tiff"},
      {{"curve", "a.BMP"}, ".BMP"},        {{"curve", "a.gif"}, ".gif"},
      {{"load", gone, "a.webp"}, ".webp"}, {{"curve", "a.tga"}, ".tga"},
  };
  for (const auto& c : refused) {
    std::vector<std::string> args = c.args;
    args.back() = dir.File(args.back());
    const RunResult run = RunPlughost(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "plughost: " + args.back() + ": plughost writes PNG images, not " + c.extension +
                           "; name the output .png; try plughost --help\n");
  }
  EXPECT_EQ(dir.Names(), before);
}

}  // namespace
