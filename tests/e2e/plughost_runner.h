// Runs the real plughost program as a child process and collects what it
// printed and how it ended; a scratch folder for its files.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct RunResult {
  int status = -1;  // exit status, or 128 + signal when a signal ended it
  std::string out;
  std::string err;
};

typedef std::vector<std::pair<std::string, std::string>> Environment;

// plughost ARGS..., with `extra` added to (or replacing in) the environment.
// With `stderrTerminal` its stderr is a pseudo-terminal, read into `err`.
// Its standard input is the file `input`.
RunResult RunPlughost(const std::vector<std::string>& args, const Environment& extra = {},
                      bool stderrTerminal = false, const std::string& input = "/dev/null");
// The same for a copy of the plughost program at `program`.
RunResult RunPlughostAt(const std::string& program, const std::vector<std::string>& args,
                        const Environment& extra = {}, bool stderrTerminal = false,
                        const std::string& input = "/dev/null");
// plughost ARGS... while `during` is given its process id, before plughost
// is waited for (to signal it, say).
RunResult RunPlughostWhile(const std::vector<std::string>& args, const Environment& extra,
                           const std::string& input, const std::function<void(int pid)>& during);

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object ends.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string File(const std::string& name) const { return path + "/" + name; }
  // Writes `bytes` to the named file and answers its path.
  std::string Put(const std::string& name, const std::vector<unsigned char>& bytes) const;
  // The names in the folder, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string path;
};

// The whole content of a file, or empty when it can't be read.
std::vector<unsigned char> FileBytes(const std::string& path);
