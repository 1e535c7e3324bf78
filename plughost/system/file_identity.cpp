// Whether two names are one file, from the answers each system gives.
#include "system/file_identity.h"

bool SameFile(const std::string& a, const std::string& b) {
  if (a == "-" || b == "-") return a == b;
  FileIdentity first, second;
  const bool firstThere = IdentifyFile(a, &first);
  const bool secondThere = IdentifyFile(b, &second);
  if (firstThere || secondThere) return firstThere && secondThere && first == second;
  return SameMissingName(a, b);
}
