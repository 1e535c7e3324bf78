// What a conversion must not write over: any input of its batch (not only
// its own), an output an earlier input of the batch wrote, a settings file
// it reads or writes. Files are compared as the system identifies them
// (file_identity.h), so that no other spelling, link or short name of a
// file gets past.
#pragma once

#include <string>
#include <vector>

#include "commands/args.h"
#include "system/file_identity.h"

class BatchFiles {
 public:
  // Identifies every input of the command now, before any is read.
  explicit BatchFiles(const Options& options);

  const std::string& InputName(size_t index) const { return options.positional[index]; }
  // Why the input `index` is not to be converted to `output`; "" when
  // nothing is in the way.
  std::string InTheWay(size_t index, const std::string& output);
  // The input `index` is being converted to `output`; Withdraw() takes that
  // back when the conversion fails, without allocating.
  void Enter(size_t index, const std::string& output);
  void Withdraw() { written.pop_back(); }

 private:
  struct Input {
    FileIdentity identity;
    size_t index;
  };
  struct Written {
    std::string output;
    size_t input;
    FileIdentity identity;
    bool identified;  // the identity is asked for once the file is there
  };

  const Options& options;
  std::vector<Input> inputs;  // those that exist, by identity
  std::vector<Written> written;
};
