// Stays alive for a while and exits: the program that the platform tests start and
// look for. It naps for the milliseconds in its first argument, or else in the
// environment variable SNAPLORE_NAP_MS, or else 1500.
#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  long milliseconds = 1500;
  if (argc > 1) {
    milliseconds = std::strtol(argv[1], nullptr, 10);
  } else if (const char* nap = std::getenv("SNAPLORE_NAP_MS")) {
    milliseconds = std::strtol(nap, nullptr, 10);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  return 0;
}
