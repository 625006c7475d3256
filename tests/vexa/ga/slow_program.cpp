// A program that overstays its time, for the time-out of the GA update: it
// writes "slow_started", waits the milliseconds named in "slow_ms.txt"
// (default 2000) and then writes "slow_finished", unless it was ended first.
#include <chrono>
#include <fstream>
#include <thread>

int main() {
  std::ofstream("slow_started") << "started\n";
  long ms = 2000;
  std::ifstream in("slow_ms.txt");
  if (in) in >> ms;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  std::ofstream("slow_finished") << "finished\n";
  return 0;
}
