#pragma once
// A fresh folder for one test, removed with everything in it when the test ends.
// Paths are handed out in the system's own form (with "\" separators), the form the
// library works with; the POSIX layer turns them back at the system call.
//
// The child of a death test ends inside the death statement, where no destructor runs.
// With the "threadsafe" style (the only one on Windows) it also runs the test body again
// from its start, and would make folders of its own that nobody removes. So names are
// not drawn afresh for each folder: "vexa_<test>_<token>_<n>", where the token is drawn
// by the first folder of the process and handed down to its children through the
// environment, and n counts the folders of the current test. A death test's child takes
// its parent's token, so its n-th folder is its parent's n-th one, with the same content,
// and the parent removes it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <vector>

class TempFolder
{
public:
  TempFolder()
  {
    _root = std::filesystem::temp_directory_path() / NextName();
    std::filesystem::create_directories(_root);
  }
  ~TempFolder()
  {
    std::error_code ignored;
    // Read-only files made by a test must not stop the clean-up.
    for (auto &entry : std::filesystem::recursive_directory_iterator(_root, ignored))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(_root, ignored);
  }
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  /// The folder itself, with "\" separators and no trailing one.
  std::string Root() const { return Backslashes(_root.string()); }
  /// A name inside the folder, with "\" separators.
  std::string Path(const std::string &relative) const { return Root() + "\\" + relative; }
  /// The same name with "/" separators.
  std::string SlashPath(const std::string &relative) const
  {
    std::string p = Path(relative);
    for (char &c : p)
      if (c == '\\') c = '/';
    return p;
  }

  /// Writes or reads a file with the standard library, independent of the code tested.
  void Write(const std::string &relative, const std::string &bytes) const
  {
    std::ofstream out(Native(relative), std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  std::string Read(const std::string &relative) const
  {
    std::ifstream in(Native(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string &relative) const { return std::filesystem::exists(Native(relative)); }
  /// The names of the entries directly in the folder.
  std::vector<std::string> Entries() const
  {
    std::vector<std::string> names;
    for (auto &entry : std::filesystem::directory_iterator(_root)) names.push_back(entry.path().filename().string());
    return names;
  }
  std::filesystem::path Native(const std::string &relative) const
  {
    std::string r = relative;
    for (char &c : r)
      if (c == '\\') c = '/';
    return _root / std::filesystem::path(r);
  }

  static std::string Backslashes(std::string p)
  {
    for (char &c : p)
      if (c == '/') c = '\\';
    return p;
  }

  /// Bytes of a fixed pseudo-random sequence.
  static std::string RandomBytes(size_t n, unsigned seed = 1)
  {
    std::mt19937 generator(seed);
    std::string bytes(n, 0);
    for (char &c : bytes) c = char(generator() & 0xFF);
    return bytes;
  }

private:
  static constexpr const char *TokenVariable = "VEXA_TEMP_FOLDER_TOKEN";

  static std::string NextName()
  {
    static std::mutex lock;
    static std::string token;
    static const ::testing::TestInfo *countedTest = nullptr;
    static int count = 0;
    std::lock_guard<std::mutex> guard(lock);
    if (token.empty())
    {
      const char *inherited = std::getenv(TokenVariable);
      if (!GTEST_FLAG_GET(internal_run_death_test).empty() && inherited && *inherited)
        token = inherited;
      else
      {
        token = std::to_string(std::random_device()());
#ifdef _WIN32
        _putenv_s(TokenVariable, token.c_str());
#else
        setenv(TokenVariable, token.c_str(), 1);
#endif
      }
    }
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test != countedTest)
    {
      countedTest = test;
      count = 0;
    }
    ++count;
    return std::string("vexa_") + (test ? test->name() : "test") + "_" + token + "_" + std::to_string(count);
  }

  std::filesystem::path _root;
};
