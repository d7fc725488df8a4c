#pragma once
// Starting a program by its full path, without a shell, without waiting and
// without keeping a handle; it inherits the current directory.
#include <memory>
#include <string>

#include "settings/status.h"

namespace snaplore::platform {

class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Windows: CreateProcessW in a normal window with the focus. Elsewhere: a file
  // that begins with "MZ" runs through `wine` found on PATH, any other directly.
  virtual Status Start(const std::string& path) = 0;
};

std::unique_ptr<ProgramStarter> MakeSystemProgramStarter();

}  // namespace snaplore::platform
