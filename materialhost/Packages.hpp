#pragma once
// Inter-process packages: a block of bytes that one process hands to another by posting
// or sending a window message (or a thread message) whose lParam carries a kernel
// handle already duplicated into the receiving process. Two transports share these
// interfaces: shared memory (a paging-file mapping holding the whole block: a 32-bit
// little-endian length, then the data) and anonymous pipes (the receiver reads a stream).
//
// Ownership: a package belongs to its creator until IConnection::Send takes it. Send
// deletes every package it accepts, whatever the outcome; a package of the wrong
// transport is refused (false) and stays the caller's. A received package belongs to
// the caller when it was received detached, else to the receiver, which deletes it when
// the next one arrives, on Release and at its own end.
//
// The virtual operations keep the slot order of the package interface.

#include <cstdint>

/// Type identifiers of received packages.
constexpr uint32_t PackageTypeSharedMem = 0x11CE;
constexpr uint32_t PackageTypePipe = 0x1421;

/// SetOption ids.
enum PackageOption
{
  PackageOptionWParam = 1,   ///< wParam of the announcing message (0 unless set)
  PackageOptionMessage = 4,  ///< the message id
  PackageOptionTimeout = 100, ///< shared memory: send time-out in ms (0xFFFFFFFF unless set)
  PackageOptionReply = 101,   ///< shared memory: address of a 32-bit reply word; set, the
                              ///< package is sent to the window and the reply lands there
};

class ISendPackage
{
public:
  virtual ~ISendPackage() {}
  /// A data area of at least size bytes; null on failure.
  virtual void *GetBuffer(uint32_t size) = 0;
  /// Closes the data area; size is the data's length (0: as much as was asked for).
  virtual bool Finish(uint32_t size) = 0;
  /// Appends bytes; the count taken.
  virtual uint32_t Write(const void *data, uint32_t size, bool blocking) = 0;
  virtual bool IsFailed() = 0;
  virtual bool Reserved1(uint32_t, uint32_t) { return false; }
  virtual bool Reserved2(uint32_t, uint32_t) { return false; }
  /// True when the id is known (see PackageOption).
  virtual bool SetOption(int id, uintptr_t value) = 0;
};

class IReceivedPackage
{
public:
  virtual ~IReceivedPackage() {}
  /// The data length; 0 when it is not known in advance (streams).
  virtual uint32_t GetSize() = 0;
  /// Whether the data can only be read as a stream.
  virtual bool IsStream() = 0;
  /// Copies up to size bytes from the read position; the count copied.
  virtual uint32_t Read(void *buffer, uint32_t size, bool blocking) = 0;
  virtual bool AtEnd() = 0;
  /// All the data at once, or null (streams).
  virtual const void *GetData() = 0;
  virtual uint32_t GetTypeId() = 0;
};

class IConnection
{
public:
  virtual ~IConnection() {}
  /// A new empty package for the connection's target and message.
  virtual ISendPackage *CreatePackage() = 0;
  /// Delivers the package and deletes it (see the ownership rule above).
  virtual bool Send(ISendPackage *package) = 0;
};

class IConnReceiver
{
public:
  /// The package for a handle taken from a message's lParam.
  virtual IReceivedPackage *Receive(intptr_t handle, bool detached) = 0;
  /// Deletes a package of this transport (false, nothing deleted, for another one).
  virtual bool Release(IReceivedPackage *package) = 0;
  virtual ~IConnReceiver() {}
};
