// rcgen input.rc output.cpp: compiles a module's resource script into the
// table the headless platform layer reads. Anything outside the accepted
// subset stops it with the line number, and no output is written.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "lexer.h"
#include "parser.h"
#include "writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: rcgen input.rc output.cpp\n");
    return 2;
  }
  std::ifstream input(argv[1], std::ios::binary);
  if (!input) {
    std::fprintf(stderr, "rcgen: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream source;
  source << input.rdbuf();

  std::vector<Token> tokens;
  ScriptResources resources;
  std::string error;
  if (!TokenizeScript(source.str(), &tokens, &error) || !ParseScript(tokens, &resources, &error)) {
    std::fprintf(stderr, "rcgen: %s: %s\n", argv[1], error.c_str());
    return 1;
  }

  std::string name = argv[1];
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
  output << WriteResourceTable(resources, name);
  output.close();
  if (!output) {
    std::fprintf(stderr, "rcgen: cannot write %s\n", argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
