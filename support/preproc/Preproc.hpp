#pragma once
// The text preprocessor of scripts: #include, #define, #undef, #ifdef, #ifndef, #else
// and #endif, comments, continued lines and macros with parameters, "#" and "##".
//
// Preproc reads a file token by token and writes the result to an output stream. It is
// abstract: the class that uses it supplies every file, the top one included, through
// OpenInclude and CloseInclude, so include folders and file systems are the user's
// business. Errors are numeric codes (PreprocError); the user turns them into text,
// ErrorText gives the script host's texts. Nothing is thrown; the first error ends the
// run with the code, line and file name of the place where it occurred.
//
// Line numbers count line ends: the first line of a file is line 0. The output keeps the
// line count of the input: comments and continued lines leave their line ends behind.
//
// Definitions persist from one ProcessFile to the next until #undef or destruction.

#include "El/QStream/QIStream.hpp"
#include "El/QStream/QOStream.hpp"
#include "Es/Containers/MapStringToClass.hpp"
#include "Es/Containers/NameHash.hpp"
#include "support/base/RString.hpp"

#include <cstdint>
#include <cstring>
#include <memory>

/// Error codes of Preproc.
enum PreprocError : int32_t
{
  PreprocOk = 0,
  PreprocIncludeNotFound = 1,    ///< a file could not be opened (the top file too)
  PreprocIncludeSyntax = 2,      ///< #include not followed by a name in "" or <>
  PreprocIncludeTooDeep = 3,     ///< files nested deeper than the include limit
  PreprocDefineSyntax = 4,       ///< #define parameter list not closed by ")"
  PreprocDefineParams = 5,       ///< reserved; never reported
  PreprocBlockEnd = 6,           ///< #else or #endif outside a conditional block
  PreprocUnknownDirective = 7,   ///< also a blank between "#" and the directive name
  PreprocEndInArguments = 8,     ///< end of input inside macro arguments
  PreprocTooManyArguments = 9,   ///< more arguments than parameters
  PreprocTooFewArguments = 10,   ///< fewer arguments, or a macro with parameters used without "("
  PreprocIdentifierExpected = 11, ///< #ifdef, #ifndef or #undef not followed by an identifier
  PreprocEndifExpected = 12,     ///< a conditional block not ended by #endif
  PreprocNestingTooDeep = 13,    ///< conditional blocks or macro calls nested deeper than PreprocMaxNesting
  PreprocOutputTooLarge = 14,    ///< a file expanded to more than PreprocMaxOutput bytes
  PreprocTooManyExpansions = 15, ///< a file expanded more than PreprocMaxExpansions macros
  PreprocTooManyTokens = 16,     ///< a file read more than PreprocMaxTokens tokens
  PreprocTooManyLookups = 17,    ///< a file searched more than PreprocMaxLookups argument lists
  PreprocInputTooLarge = 18,     ///< a file read more than PreprocMaxInput bytes of files
  PreprocTooManyIncludes = 19,   ///< a file opened more than PreprocMaxIncludes included files
};

/// Included files open below the top file; the #include that would open one more fails
/// with PreprocIncludeTooDeep. The top file does not count, so a file that includes
/// itself is open 21 times when the error comes.
constexpr int PreprocIncludeLimit = 20;
/// Conditional blocks inside each other plus macro calls inside each other (a macro in a
/// macro body or in an argument), counted together over all open files. Each level is a
/// few stack frames; past the limit the run fails with PreprocNestingTooDeep.
constexpr int PreprocMaxNesting = 256;
/// Bytes that one file may expand to: everything written for it, its included files
/// and the arguments of its macro calls counted. Doubling macros grow a file without
/// bound (28 lines give more than 100 MB); past this limit the run fails with
/// PreprocOutputTooLarge.
constexpr int32_t PreprocMaxOutput = 16 << 20;
/// Macros that one file may expand, its included files and the calls in macro bodies and
/// arguments counted. Macros that double their calls and write nothing (a body "A##A"
/// over an empty A) are never stopped by the output limit: 61 lines make 2^60 calls.
/// Past this limit the run fails with PreprocTooManyExpansions.
constexpr int32_t PreprocMaxExpansions = 1 << 21;
/// Tokens that one file may read, those of its included files and of every macro body
/// and argument counted. A body may be a long line of tokens that write nothing ("##",
/// parameters given empty arguments), each call of it reading all of them again; past
/// this limit the run fails with PreprocTooManyTokens. A name costs what its characters
/// cost to read and hash, so a name counts once more for every PreprocTokenWeight
/// characters: a body of 127-character names read by the million is stopped as soon as
/// one of short names.
constexpr int32_t PreprocMaxTokens = 1 << 25;
/// Characters of a name that count as one more token against PreprocMaxTokens.
constexpr int PreprocTokenWeight = 16;
/// Argument lists that one file may search for names, those of its included files
/// counted. A name inside a macro call is looked for in the arguments of every call
/// around it, innermost first, so under a chain of 240 calls it costs 240 searches, and
/// a tree of calls below the chain reads names by the million without writing a byte.
/// A search takes a few nanoseconds, tens when every list holds thousands of arguments,
/// so the limit stands for a fraction of a second, a few seconds at the most; a script
/// whose macros call each other a few levels deep stays far below it. Past it the run
/// fails with PreprocTooManyLookups.
constexpr int64_t PreprocMaxLookups = int64_t(1) << 26;
/// Included files that one file may open, counted at every #include that opens one: a
/// file included twice counts twice. Files that each include the next one twice open
/// the last one 2^20 times at 20 levels, from a few KB of text, and every open costs the
/// user's file lookup and bookkeeping. A script that includes each of its files a few
/// times stays far below the limit; past it the run fails with PreprocTooManyIncludes.
constexpr int32_t PreprocMaxIncludes = 1 << 14;
/// Bytes that one file may read from files: its own and those of its included files, a
/// file counted again each time it is included. Comments, blanks and line ends count
/// as much as tokens, skipped text included: a file of 1 MB of comment or of 100,000 line
/// ends inside a skipped #ifdef, included twice by each of a few files that include each
/// other, writes nothing and is read a thousand times. The limit stands for a fraction
/// of a second of reading and lets the largest text (PreprocMaxOutput) be read with as
/// much again of comments; past it the run fails with PreprocInputTooLarge.
constexpr int32_t PreprocMaxInput = 32 << 20;
/// Token texts hold at most this many characters (terminator excluded).
constexpr int PreprocMaxToken = 127;
/// Characters a reader can push back.
constexpr int PreprocMaxPushBack = 10;

class Preproc
{
public:
  /// A name with its hash. Names come from scripts, so every table of them (macros,
  /// parameters, arguments) hashes with the keyed hash (NameHash.hpp, exact case): names
  /// built to share a bucket cost no more than others. The hash travels with the name:
  /// a name looked for in the arguments of many calls and then among the macros is
  /// hashed once, and a bucket compares hashes before texts.
  struct Name
  {
    const char *text;
    uint32_t hash;

    explicit Name(const char *name) : text(name), hash(NameHash(name, NameCase::Exact)) {}
    Name(const char *name, uint32_t nameHash) : text(name), hash(nameHash) {}
  };

  /// A name. Lookups that find nothing return the static symbol named "00NULL00".
  struct Symbol
  {
    RString _name;
    uint32_t _hash;

    Symbol() : Symbol("00NULL00") {}
    explicit Symbol(const char *name) : _name(name), _hash(NameHash(_name, NameCase::Exact)) {}
    const char *GetName() const { return _name; }
    Name GetKey() const { return Name(_name, _hash); }
  };

  /// The tables of names: keys are Names, compared by hash first. Nothing walks them,
  /// so their order reaches no output.
  template <class Type>
  struct NameTraits : MapClassTraits<Type>
  {
    using KeyType = Name;
    static unsigned int CalculateHashValue(Name key) { return key.hash; }
    static int CmpKey(Name a, Name b)
    {
      if (a.hash != b.hash) return a.hash < b.hash ? -1 : 1;
      return strcmp(a.text, b.text);
    }
    static Name GetKey(const Type &item) { return item.GetKey(); }
  };

  /// A name with a text: a macro argument under its parameter's name, or (as the base of
  /// a macro) a macro's name and body.
  struct MacroParam : Symbol
  {
    RString _value;

    MacroParam() = default;
    MacroParam(const char *name, const char *value) : Symbol(name), _value(value) {}
    MacroParam(const Symbol &name, const char *value) : Symbol(name), _value(value) {}
  };

  /// The arguments of one call by parameter name.
  using ParamMap = MapStringToClass<MacroParam, AutoArray<MacroParam>, NameTraits<MacroParam>>;

  /// A macro: name, body text and parameter names in order (the same name may stand
  /// twice: its last argument wins). A call's argument i goes into the call's list under
  /// parameter i's name, with the hash kept here.
  struct DefineSymb : MacroParam
  {
    AutoArray<Symbol> _params;
    int32_t _busy = 0;       ///< 1 while being defined, raised while being expanded
    bool _hasParams = false; ///< the name was followed directly by "("

    DefineSymb() = default;
    explicit DefineSymb(const char *name) : MacroParam(name, "") {}
  };

  /// The arguments of one macro call being expanded, and the next outer call's list.
  struct MacTableList
  {
    ParamMap _args;
    MacTableList *_next = nullptr;
  };

  /// Token codes. Directive names are looked up case-sensitively.
  enum Token : int32_t
  {
    TokInclude = 0,
    TokDefine = 1,
    TokIfdef = 2,
    TokIfndef = 3,
    TokElse = 4,
    TokEndif = 5,
    TokOpen = 6,         ///< (
    TokClose = 7,        ///< )
    TokComma = 8,        ///< ,
    TokHash = 9,         ///< #
    TokFileStart = 10,   ///< set before the first token of a file, never read
    TokNewLine = 11,     ///< one newline character
    TokContinuation = 12, ///< backslash-newline: never produced, the reader removes it
    TokLineComment = 13, ///< //
    TokBlockComment = 14, ///< /*
    TokIdentifier = 15,  ///< an identifier that is not a directive name
    TokChar = 16,        ///< any other single character, blanks included
    TokEnd = 17,         ///< end of input
    TokQuote = 18,       ///< "
    TokLess = 20,        ///< <
    TokGreater = 21,     ///< >
    TokJoin = 22,        ///< ##
    TokUndef = 23,
  };

  /// The input of one file or macro body: the stream, a push-back stack, the line ends
  /// that continuations removed and that are still to be written, and the count that the
  /// bytes taken from the stream are added to (a file's: the bytes read for the top file).
  class Reader
  {
    QIStream &_in;
    int64_t &_bytes;
    int64_t _ownBytes = 0;
    int _pushed[PreprocMaxPushBack];
    int _pushCount = 0;

  public:
    int32_t _pendingLines = 0;

    /// A reader that counts its bytes by itself (a macro body's).
    explicit Reader(QIStream &in) : _in(in), _bytes(_ownBytes) {}
    /// A reader that adds its bytes to `bytes`.
    Reader(QIStream &in, int64_t &bytes) : _in(in), _bytes(bytes) {}
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;
    /// The next byte, pushed-back ones first; -1 at the end.
    int ReadRaw()
    {
      if (_pushCount > 0) return _pushed[--_pushCount];
      int c = _in.Get();
      _bytes += c >= 0;
      return c;
    }
    /// Pushes a character back; the end (-1) needs no push-back, it is read again anyway.
    void PushBack(int c);
  };

  Preproc();
  Preproc(const Preproc &) = delete;
  Preproc &operator=(const Preproc &) = delete;

  /// Called with the output when a file starts and after every line end that is counted.
  virtual void PreprocHook(QOStream *output) {}
  /// Called where the blanks that begin a line (every character of code 32 or less but
  /// the line end) have been dropped: the line of the file (0 the first) and how many
  /// there were; lines that begin with none are not told of. A user that maps places in
  /// the output back to the files counts them here, in the pass that reads them.
  virtual void LineBlanksDropped(int32_t line, int32_t count) {}
  /// The stream of a file, or null when it cannot be opened. Called for the top file and
  /// for every #include.
  virtual QIStream *OpenInclude(const char *name) = 0;
  /// Releases a stream that OpenInclude returned.
  virtual void CloseInclude(QIStream *stream) = 0;
  /// Reports a file that OpenInclude could not open: "Cannot include file NAME" through
  /// the error message function. A user that words it better itself replaces this.
  virtual void ReportNotOpened(const char *name);
  virtual ~Preproc();

  /// Preprocesses the file into output. On failure GetError tells why and GetLine and
  /// GetFileName where; what was written before the error stays in the output.
  bool ProcessFile(QOStream &output, const char *name);

  int32_t GetError() const { return _error; }
  int32_t GetLine() const { return _line; }
  const RString &GetFileName() const { return _fileName; }
  /// Whether a macro of that name is defined.
  bool IsDefined(const char *name) const;
  /// Defines a macro without parameters, as "#define name value" would (null value: an
  /// empty body); an earlier definition of the name is replaced.
  void Define(const char *name, const char *value);

  /// The script host's text of an error code: "1 #include file not found" and so on,
  /// "14 Preprocessed text too large", "15 Too many macro expansions", "16 Too many
  /// tokens", "17 Too many argument lookups", "18 Too much included text", "19 Too many
  /// included files"; code 13, codes above 19 and negative ones give "13 Unexcepted
  /// error (<code>)".
  static RString ErrorText(int32_t code);

protected:
  QOStream *_output = nullptr;
  MapStringToClass<DefineSymb, AutoArray<DefineSymb>, NameTraits<DefineSymb>> _defines;
  MacTableList *_args = nullptr; ///< innermost call first
  int32_t _token = TokFileStart;
  char _tokenText[PreprocMaxToken + 1];
  int32_t _line = 0;
  RString _fileName;
  int32_t _error = PreprocOk;
  int32_t _includeLimit = PreprocIncludeLimit;
  int64_t _outputLimit = PreprocMaxOutput;
  int64_t _expansionLimit = PreprocMaxExpansions;
  int64_t _tokenLimit = PreprocMaxTokens;
  int64_t _lookupLimit = PreprocMaxLookups;
  int64_t _inputLimit = PreprocMaxInput;
  int64_t _includeCountLimit = PreprocMaxIncludes;

  // Main loop, files and conditional blocks.
  bool ProcessBlock(Reader &reader, QOStream *output);
  bool ProcessInclude(Reader &reader);
  bool ProcessIfDef(Reader &reader, bool negate);

  // Macros.
  bool ProcessDefine(Reader &reader);
  bool ProcessUndef(Reader &reader);
  bool ExpandIdentifier(Reader &reader, QOStream &output);
  /// Collects one macro argument into arg: ArgumentEnd after ",", ListEnd after the
  /// closing ")", ArgumentError when an error was set.
  enum ArgumentResult
  {
    ArgumentError,
    ArgumentEnd,
    ListEnd
  };
  ArgumentResult ReadMacroArgument(Reader &reader, QOStream &arg);

  // Reader and tokenizer.
  int ReadChar(Reader &reader);
  /// Drops blanks but not the line end; returns how many.
  int32_t SkipBlanks(Reader &reader);
  void SkipLineComment(Reader &reader);
  void SkipBlockComment(Reader &reader, QOStream *output);
  int32_t Tokenize(Reader &reader);
  void NextToken(Reader &reader);

  /// Writes text to out, counted against the output limit (PreprocMaxOutput); past it
  /// nothing more is written and OutputTooLarge says so.
  void Emit(QOStream &out, const char *text, int length);
  void Emit(QOStream &out, const char *text);
  void Emit(QOStream &out, char c) { Emit(out, &c, 1); }
  /// Whether the file has passed the output, expansion, token, lookup, input or include
  /// limit; sets the error of the first passed (PreprocOutputTooLarge ...
  /// PreprocTooManyIncludes) and says which limit in a message.
  bool LimitPassed()
  {
    return (_written > _outputLimit || _expansions > _expansionLimit || _tokens > _tokenLimit ||
            _lookups > _lookupLimit || _read > _inputLimit || _includes > _includeCountLimit) &&
           ReportLimit();
  }

private:
  int32_t _includeDepth = 0; ///< included files open below the top file
  int64_t _written = 0;      ///< bytes written for the top file so far
  int64_t _expansions = 0;   ///< macros expanded for the top file so far
  int64_t _tokens = 0;       ///< tokens read for the top file so far
  int64_t _lookups = 0;      ///< argument lists searched for the top file so far
  int64_t _read = 0;         ///< bytes read from files for the top file so far
  int64_t _includes = 0;     ///< included files opened for the top file so far
  int32_t _nesting = 0;      ///< conditional blocks and macro calls open
  const Reader *_blockEndReader = nullptr; ///< the reader whose block met #else or #endif

  /// Counts one level of conditional block or macro call for as long as it lives; a
  /// level past PreprocMaxNesting sets PreprocNestingTooDeep and tests false.
  class NestingLevel
  {
    Preproc &_pp;
    bool _ok;

  public:
    explicit NestingLevel(Preproc &pp);
    ~NestingLevel();
    NestingLevel(const NestingLevel &) = delete;
    NestingLevel &operator=(const NestingLevel &) = delete;
    explicit operator bool() const { return _ok; }
  };

  /// Streams that collect macro arguments, kept from one call to the next: one for each
  /// level of calls whose arguments are read at once, for the first KeptArgumentLevels
  /// levels, so that reading an argument allocates and clears no new buffer.
  static constexpr int KeptArgumentLevels = 8;
  std::unique_ptr<QOStrStream> _argumentStreams[KeptArgumentLevels];
  int32_t _argumentLevel = 0;

  /// The argument stream of one macro call for as long as it lives: a kept one, emptied,
  /// or past the kept levels a stream of its own.
  class ArgumentStream
  {
    Preproc &_pp;
    std::unique_ptr<QOStrStream> _own;
    QOStrStream *_stream;

  public:
    explicit ArgumentStream(Preproc &pp);
    ~ArgumentStream() { _pp._argumentLevel--; }
    ArgumentStream(const ArgumentStream &) = delete;
    ArgumentStream &operator=(const ArgumentStream &) = delete;
    QOStrStream &Get() { return *_stream; }
  };

  /// The error and message of the limit that LimitPassed found passed; true.
  bool ReportLimit();
  bool ExpandBody(Reader &body, QOStream &output);
  DefineSymb *FindDefine(Name name);
};

// Items of the name maps and arrays move bytewise: a name map holds only a pointer to its
// buckets and counts, an array a pointer and counts, and texts are handles.
LIB_RELOCATABLE(Preproc::Symbol);
LIB_RELOCATABLE(Preproc::MacroParam);
LIB_RELOCATABLE(Preproc::DefineSymb);
