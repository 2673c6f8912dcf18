#pragma once
// Preprocessors for tests and for the command-line tool: one that reads files from the
// disk, resolving each #include against the folder of the file that names it, and one
// that takes its files from memory.

#include "support/preproc/Preproc.hpp"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

/// An input stream that owns the text it reads.
class OwnedTextStream : public QIStrStream
{
  std::string _text;

public:
  explicit OwnedTextStream(std::string text) : _text(std::move(text)) { Init(_text.data(), int32_t(_text.size())); }
};

/// Files from the disk. A relative name is looked up in the folder of the including
/// file (for the top file: the current folder); both "\" and "/" separate folders.
class FilePreproc : public Preproc
{
  std::vector<std::string> _folders; ///< folder of each open file, innermost last

  static bool IsAbsolute(const std::string &name)
  {
    return (!name.empty() && (name[0] == '/' || name[0] == '\\')) || (name.size() > 1 && name[1] == ':');
  }
  static std::string FolderOf(const std::string &path)
  {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  }

public:
  int opened = 0; ///< files opened over the object's life

  QIStream *OpenInclude(const char *name) override
  {
    std::string path = name;
    if (!IsAbsolute(path) && !_folders.empty()) path = _folders.back() + path;
#ifndef _WIN32
    for (char &c : path)
      if (c == '\\') c = '/';
#endif
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    std::stringstream text;
    text << file.rdbuf();
    _folders.push_back(FolderOf(path));
    opened++;
    return new OwnedTextStream(text.str());
  }
  void CloseInclude(QIStream *stream) override
  {
    _folders.pop_back();
    delete stream;
  }
};

/// Files from memory, by exact name.
class MemoryPreproc : public Preproc
{
public:
  std::map<std::string, std::string> files;
  int open = 0; ///< files open now
  int deepest = 0;

  QIStream *OpenInclude(const char *name) override
  {
    auto it = files.find(name);
    if (it == files.end()) return nullptr;
    if (++open > deepest) deepest = open;
    return new OwnedTextStream(it->second);
  }
  void CloseInclude(QIStream *stream) override
  {
    open--;
    delete stream;
  }

  /// Preprocesses the named file; the output text, or "" on failure.
  std::string Run(const char *name = "main")
  {
    QOStrStream out;
    if (!ProcessFile(out, name)) return std::string();
    return std::string(out.Str(), size_t(out.GetLength()));
  }
};
