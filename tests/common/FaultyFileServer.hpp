#pragma once
// File servers for tests: one installed for the life of a scope, and one whose disk
// fails on demand.

#include "El/QStream/FileBuffer.hpp"
#include "El/QStream/FileServer.hpp"

#include <climits>
#include <cstdint>

/// Installs a file server for the life of the object.
class ServerScope
{
  QIFileServerFunctions *_previous;

public:
  explicit ServerScope(QIFileServerFunctions *server) : _previous(GFileServerFunctions) { GFileServerFunctions = server; }
  ~ServerScope() { GFileServerFunctions = _previous; }
};

/// A file server whose disk fails to read from a given position on, whose opens for
/// reading can be made to fail after a number of them, and whose writes can be made to
/// fail.
class FaultyServer : public QIFileServerFunctions
{
public:
  int64_t failReadsFrom = INT64_MAX;
  bool failWrites = false;
  int readOpensLeft = INT_MAX;

  QFileHandle OpenReadHandle(const char *name) override
  {
    if (readOpensLeft <= 0) return QInvalidFileHandle;
    readOpensLeft--;
    return QIFileServerFunctions::OpenReadHandle(name);
  }

  QIStreamPiece ReadBlock(QFileHandle handle, int64_t position, int32_t size) override
  {
    if (position >= failReadsFrom) return QIStreamPiece(new QIStreamBufferPage(), position, 0);
    return QIFileServerFunctions::ReadBlock(handle, position, size);
  }
  QFileHandle GetSystemHandle(QFileHandle handle) override { return failWrites ? QInvalidFileHandle : handle; }
  bool CloseFileHandle(const char *name, QFileHandle handle) override
  {
    failWrites = false;
    return QIFileServerFunctions::CloseFileHandle(name, handle);
  }
  void DiscardWriteHandle(const char *name, QFileHandle handle) override
  {
    failWrites = false;
    QIFileServerFunctions::DiscardWriteHandle(name, handle);
  }
};
