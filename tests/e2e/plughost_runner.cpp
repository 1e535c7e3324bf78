/*
 * Starts a program as a child with its standard streams pointed at files or a pseudo-terminal, and
 * gathers how it ended and what it printed. The public run functions all end in one routine, which
 * builds arguments and environment, spawns, lets a callback act on the child, waits, and only then
 * reads the output. Captures go into a scratch folder of their own, so they never appear in a
 * folder the caller lists.
 */
#include "plughost_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

extern char** environ;

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A pseudo-terminal whose far side a child takes as its stderr.
class Terminal {
 public:
  Terminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
      throw std::runtime_error("no pseudo-terminal");
    // ptsname answers a static buffer, so the name is copied at once.
    far = ptsname(master);
  }
  ~Terminal() { close(master); }
  const std::string& FarSide() const { return far; }
  // What the child wrote, once it has ended (the far side is then closed).
  std::string Drain() const {
    std::string text;
    // Without O_NONBLOCK the last read could wait forever if some process still held the far side
    // open.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    char buffer[4096];
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<size_t>(got));
    return text;
  }

 private:
  int master = -1;
  std::string far;
};

RunResult RunPlughost(const std::vector<std::string>& args, const Environment& extra,
                      bool stderrTerminal, const std::string& input) {
  return RunPlughostAt(PLUGHOST_PATH, args, extra, stderrTerminal, input);
}

namespace {

RunResult Run(const std::string& program, const std::vector<std::string>& args, const Environment& extra,
              bool stderrTerminal, const std::string& input, const std::function<void(int pid)>& during) {
  ScratchDir capture;
  const std::string outPath = capture.File("stdout");
  const std::string errPath = capture.File("stderr");

  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of words, which must stay unchanged until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::vector<std::string> variables;
  for (char** v = environ; *v != nullptr; ++v) {
    const std::string entry(*v);
    const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const auto& e) {
      // The = is compared too: an extra TMPDIR replaces TMPDIR=/x but leaves TMPDIR2=/x alone.
      return entry.compare(0, e.first.size() + 1, e.first + "=") == 0;
    });
    if (!replaced) variables.push_back(entry);
  }
  for (const auto& e : extra) variables.push_back(e.first + "=" + e.second);
  std::vector<char*> envp;
  // Pointers are taken only once variables is complete, since a growing vector moves its strings
  // and would leave them dangling.
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Lives until the function returns, so the near side stays open while the child writes and can
  // be drained afterwards.
  std::optional<Terminal> terminal;
  if (stderrTerminal) terminal.emplace();
  if (terminal)
    posix_spawn_file_actions_addopen(&actions, 2, terminal->FarSide().c_str(), O_RDWR | O_NOCTTY, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  RunResult result;
  // posix_spawn answers the error number itself instead of setting errno. The status stays -1,
  // which no child that ran can give.
  if (spawned != 0) {
    result.err = std::string("cannot start plughost: ") + std::strerror(spawned);
    return result;
  }
  // The child is not yet waited for, so its process id cannot pass to another process even if it
  // has already ended.
  if (during) during(child);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  // An exit with 2 gives 2; an end by SIGTERM (15) gives 128 + 15 = 143.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadText(outPath);
  result.err = terminal ? terminal->Drain() : ReadText(errPath);
  return result;
}

}  // namespace

RunResult RunPlughostAt(const std::string& program, const std::vector<std::string>& args,
                        const Environment& extra, bool stderrTerminal, const std::string& input) {
  return Run(program, args, extra, stderrTerminal, input, nullptr);
}

RunResult RunPlughostWhile(const std::vector<std::string>& args, const Environment& extra,
                           const std::string& input, const std::function<void(int pid)>& during) {
  return Run(PLUGHOST_PATH, args, extra, false, input, during);
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "plughost_e2e_XXXXXX").string();
  // mkdtemp replaces the six X in place, so pattern then holds the real folder name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
  path = pattern;
}

ScratchDir::~ScratchDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::string ScratchDir::Put(const std::string& name, const std::vector<unsigned char>& bytes) const {
  const std::string file = File(name);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file);
  return file;
}

std::vector<std::string> ScratchDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  // A directory iterator has no set order; sorting lets callers compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}
