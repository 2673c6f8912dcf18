#pragma once
// How long a test waits for a program it started (the program under test, a stand-in, a
// peer): to start, to say it is ready, to show a window, to answer, to end. Alone such a
// step takes a second or two, under wine a few; on a machine busy with other builds and
// tests it takes many times that (a program that starts in 0.5 s took 12 s at a load of
// 35). The bound only keeps a test whose program never comes from hanging, so it is
// generous: a passing test never waits it out.

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

constexpr int PeerWaitMs = 120000;

/// Asks `test` every 20 ms until it holds (true) or the time-out has passed (false).
template <class Test>
bool WaitUntil(Test test, int timeoutMs = PeerWaitMs)
{
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;)
  {
    if (test()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

/// Whether the file (the log of a program the test started) comes to hold the text
/// within the time-out.
inline bool WaitForText(const std::string &path, const std::string &text, int timeoutMs = PeerWaitMs)
{
  return WaitUntil(
      [&] {
        std::ifstream in(path, std::ios::binary);
        std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return content.find(text) != std::string::npos;
      },
      timeoutMs);
}
