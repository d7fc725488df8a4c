// snaplore-tool: a command-line companion for tests, benchmarks and power users.
#include "commands.h"

int main(int argc, char** argv) {
  return snaplore::tool::RunTool(snaplore::tool::Args(argv + 1, argv + argc));
}
