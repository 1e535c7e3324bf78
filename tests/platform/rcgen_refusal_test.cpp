// rcgen stops at anything outside the subset of resource scripts it knows,
// names the line, and writes no output; the module build then fails instead
// of carrying a table that differs from what llvm-rc makes of the script.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the rcgen program on small scripts in a temporary folder and checks its exit status, its
// error text and whether out.cpp exists. Compile writes in.rc, removes any earlier out.cpp and
// passes both paths to Rcgen, which runs the command and collects an Outcome. The destructor
// deletes the three files by name before rmdir, which takes only an empty folder, so a helper that
// writes another file must add it there. The path stays empty if mkdtemp fails, so the tests
// assert on it before they use the folder.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the six X in place and so needs a writable buffer. An unset or empty TMPDIR
    // falls back to /tmp.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/rcgen-test-XXXXXX";
    if (mkdtemp(&pattern[0])) path = pattern;
  }
  ~ScratchFolder() {
    for (const char* name : {"in.rc", "out.cpp", "err.txt"}) std::remove(File(name).c_str());
    if (!path.empty()) rmdir(path.c_str());
  }
  std::string File(const char* name) const { return path + "/" + name; }
  std::string path;
};

struct Outcome {
  // The exit code, or -1 if there was no normal exit, which matches none of the codes 0, 1 and 2
  // the tests expect.
  int status;
  std::string errors;
  // Says only that out.cpp exists after the run, so it counts as this run's output only if the
  // file was removed before, as Compile does.
  bool wroteOutput;
};

Outcome Rcgen(const ScratchFolder& folder, const std::string& arguments) {
  std::string command = std::string(RCGEN_PATH) + " " + arguments + " 2> " + folder.File("err.txt");
  const int raw = std::system(command.c_str());
  // system returns a wait status, not the exit code, so it has to be unpacked with the wait
  // macros.
  Outcome run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, "", false};
  std::ifstream errors(folder.File("err.txt"));
  std::stringstream text;
  text << errors.rdbuf();
  run.errors = text.str();
  run.wroteOutput = access(folder.File("out.cpp").c_str(), F_OK) == 0;
  return run;
}

Outcome Compile(const ScratchFolder& folder, const std::string& script) {
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before rcgen starts.
  std::ofstream(folder.File("in.rc"), std::ios::binary) << script;
  std::remove(folder.File("out.cpp").c_str());
  return Rcgen(folder, folder.File("in.rc") + " " + folder.File("out.cpp"));
}

const char kDialogHead[] = "100 DIALOG 0, 0, 50, 20\nBEGIN\n";

TEST(RcgenRefusal, StopsWithTheLineAndWritesNothing) {
  struct Case {
    const char* what;
    std::string script;
    const char* message;  // "line N: ..." as printed
  };
  const Case cases[] = {
      {"another resource kind", "STRINGTABLE\nBEGIN\nEND\n1 MENU\nBEGIN\nEND\n",
       "line 4: unsupported statement '1'"},
      {"extended dialog", "100 DIALOGEX 0, 0, 10, 10\n", "line 1: unsupported statement '100'"},
      {"a define", "#define ID 3\n", "line 1: unsupported directive"},
      {"control shorthand", std::string(kDialogHead) + "  DEFPUSHBUTTON \"OK\", 1, 1, 1, 9, 9\nEND\n",
       "line 3: unsupported control statement 'DEFPUSHBUTTON'"},
      {"unknown style", std::string(kDialogHead) +
                            "  CONTROL \"\", 5, \"Button\", BS_FANCY, 1, 1, 9, 9\nEND\n",
       "line 3: expected a style, found 'BS_FANCY'"},
      {"unknown dialog statement", "100 DIALOG 0, 0, 50, 20\nMENU 3\nBEGIN\nEND\n",
       "line 2: unsupported dialog statement 'MENU'"},
      {"coordinate out of range", "100 DIALOG 0, 0, 40000, 20\nBEGIN\nEND\n",
       "line 1: coordinate out of range: 40000"},
      {"string id out of range", "STRINGTABLE\nBEGIN\n70000, \"x\"\nEND\n",
       "line 3: a string id out of range: 70000"},
      {"string defined twice", "STRINGTABLE\nBEGIN\n1, \"a\"\n1, \"b\"\nEND\n",
       "line 4: string 1 defined twice"},
      {"dialog defined twice", "100 DIALOG 0,0,1,1\nBEGIN\nEND\n100 DIALOG 0,0,1,1\nBEGIN\nEND\n",
       "line 4: dialog 100 defined twice"},
      {"unterminated string", "STRINGTABLE\nBEGIN\n1, \"open\nEND\n", "line 3: unterminated string"},
      {"unknown escape", "STRINGTABLE\nBEGIN\n1, \"a\\qb\"\nEND\n", "line 3: unsupported escape \\q"},
      {"unterminated comment", "/* one\ntwo\n", "line 1: unterminated comment"},
      {"malformed number", "STRINGTABLE\nBEGIN\n12ab, \"x\"\nEND\n", "line 3: malformed number: 12"},
      {"braces for BEGIN", "STRINGTABLE\n{\n", "line 2: unexpected character '{'"},
      {"missing comma", "100 DIALOG 0 0, 50, 20\nBEGIN\nEND\n", "line 1: expected ',', found '0'"},
      {"empty class", std::string(kDialogHead) + "  CONTROL \"\", 5, \"\", 0, 1, 1, 9, 9\nEND\n",
       "line 3: empty control class"},
      {"missing END", "STRINGTABLE\nBEGIN\n1, \"a\"\n",
       "expected a string id, found 'end of file'"},
  };
  ScratchFolder folder;
  ASSERT_FALSE(folder.path.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = Compile(folder, c.script);
    // Status 1 stands for a refused script or a file error; a wrong command line gives 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_FALSE(run.wroteOutput);
  }
}

TEST(RcgenRefusal, CommandLineAndFiles) {
  ScratchFolder folder;
  ASSERT_FALSE(folder.path.empty());
  // The accepted subset compiles; the command line and the files are checked.
  Outcome run = Compile(folder, "STRINGTABLE\nBEGIN\n1 \"one\"\nEND\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.wroteOutput);
  run = Rcgen(folder, folder.File("in.rc"));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("usage"), std::string::npos);
  // Calls Rcgen directly, since Compile would create its input. Output is not checked from here
  // on, because out.cpp from the first run is still there.
  run = Rcgen(folder, folder.File("missing.rc") + " " + folder.File("out.cpp"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("cannot read"), std::string::npos);
  // The script is the one accepted above, so the missing folder is the only reason left to fail.
  run = Rcgen(folder, folder.File("in.rc") + " " + folder.path + "/no-folder/out.cpp");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("cannot write"), std::string::npos);
}

}  // namespace
