#pragma once
// The body of the command reference: the entries of a command library from its
// registration tables, with the notes, fixes and corrected forms of CommandRefTexts, and
// the hand-written sections; every example and piece of code run as it is written (when
// running), and a failure noted when one does not give what the text says.

#include "CommandRefRunner.hpp"
#include "CommandRefTexts.hpp"
#include "El/Evaluator/GameState.hpp"
#include "scripthost/program/ScriptLibraries.hpp"

#include <string>

namespace CommandRef
{

class Reference
{
public:
  // run: the examples and the code of the sections are run and checked; without it, the
  // text as the tables give it.
  Reference(const GameState &state, ExampleRunner &runner, bool run) : _state(state), _runner(runner), _run(run) {}

  // The entries of a library: its types, then its binary, unary and nullary records.
  void Library(const CommandLibrary &library);
  // A hand-written section; its code blocks are run and must give the values shown.
  void Section(const CommandRefTexts::Section &section);

  void Add(const std::string &text) { _out += text; }
  const std::string &Text() const { return _out; }
  int Records() const { return _records; }
  int Types() const { return _types; }
  int Examples() const { return _examples; }
  int Corrected() const { return _corrected; }
  bool Failed() const { return _failed; }

private:
  const GameState &_state;
  ExampleRunner &_runner;
  bool _run;
  std::string _out;
  int _records = 0;
  int _types = 0;
  int _examples = 0;
  int _corrected = 0;
  bool _failed = false;

  std::string Type(const GameType &type) const { return _state.GetTypeNameRaw(type).Data(); }

  void Fail(const char *format, ...);
  void Heading(const std::string &syntax, const GameType &result);
  void Texts(const CommandLibrary &library, const auto &record, const std::string &entry, const GameType &result);
  std::string Described(const std::string &entry, const char *description);
  void Note(const std::string &entry, const CommandRefTexts::Note &note);
  void Compare(const std::string &entry, const std::string &code, const ExampleRunner::Outcome &outcome,
               const std::string &result);
  ExampleRunner::Outcome RunExample(const std::string &code, bool valued);
  void Example(const std::string &entry, const char *example, bool valued, const std::string &result);
};

} // namespace CommandRef
