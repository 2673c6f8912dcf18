#pragma once
// Helpers of the config text tests: a text to read as a parser reads it, with source
// name and line tracking.

#include "El/QStream/QIStream.hpp"

#include <string>

/// Config text in memory, read through a stream that tracks the source location.
class ConfigInput
{
  std::string _text;

public:
  QIPreprocessedStream in;

  explicit ConfigInput(std::string text)
    : _text(std::move(text)), in(new QIStrStream(_text.data(), int32_t(_text.size())))
  {
  }
  /// What is left to read.
  std::string Rest()
  {
    std::string rest;
    for (int c = in.Get(); c >= 0; c = in.Get()) rest += char(c);
    return rest;
  }
};
