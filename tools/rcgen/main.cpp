#include <cstdio>
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* out = std::fopen(argv[2], "w");
  if (!out) return 1;
  std::fputs("#include \"platform/resources.h\"\nextern \"C\" __attribute__((visibility(\"default\"))) const ModuleResourceTable PlatformModuleResources = {nullptr, 0, nullptr, 0};\n", out);
  std::fclose(out);
  return 0;
}
