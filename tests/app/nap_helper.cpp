// Stays alive for a while and exits: the program that the platform tests start and
// look for. It naps for the milliseconds in its first argument, or else in the
// environment variable SNAPLORE_NAP_MS, or else 1500. When SNAPLORE_NAP_REPORT names
// a file, it first writes there what it inherited (POSIX): its open descriptors
// and whether it leads a session of its own.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#ifndef _WIN32
#include <unistd.h>
#endif

int main(int argc, char** argv) {
  long milliseconds = 1500;
  if (argc > 1) {
    milliseconds = std::strtol(argv[1], nullptr, 10);
  } else if (const char* nap = std::getenv("SNAPLORE_NAP_MS")) {
    milliseconds = std::strtol(nap, nullptr, 10);
  }
#ifndef _WIN32
  if (const char* report = std::getenv("SNAPLORE_NAP_REPORT"); report && *report) {
    std::string text = "fds:";
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      text += " " + entry.path().filename().string();
    }
    text += "\nsession-leader: " + std::to_string(getsid(0) == getpid() ? 1 : 0) + "\n";
    const std::string temporary = std::string(report) + ".tmp";
    std::ofstream(temporary) << text;
    std::filesystem::rename(temporary, report);
  }
#endif
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  return 0;
}
