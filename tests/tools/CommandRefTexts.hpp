#pragma once
// The hand-written parts of the command reference (commandref): notes to entries,
// corrected forms of examples that do not run as the registration tables write them, and
// the sections on patterns and on reading a file, with the code they show. The tables'
// own texts stay as they are (supportInfo shows them); the reference prints these beside
// them, and commandref runs every piece of code here as it runs the tables' examples.
// The tables live in a file per theme: CommandRefNotes.cpp (notes, description fixes),
// CommandRefRuns.cpp (prelude, scratch files, corrected and checked forms),
// CommandRefFrontPage.cpp (tasks, limits, routines) and CommandRefSections.cpp (sections).

#include <span>

namespace CommandRefTexts
{

/// A note printed under an entry, after its description. `entry` is the entry's heading
/// as the reference writes it ("eoln", "eof IOStream", "IOStream exploreFor STRING"), or
/// a type's name ("SCALAR"): the note then follows the type's description.
struct Note
{
  const char *entry;
  const char *text; ///< Markdown
  /// When set, code that shows what the note says, run as the examples are, and the value
  /// it gives (as StatedOf reads an example result: "varies" comments are not compared).
  const char *example = nullptr;
  const char *result = nullptr;
};

/// Words of an entry's description that the reference writes otherwise: the tables'
/// texts name a file and constants that the tree does not have. `from` must stay in the
/// description (commandref fails when it is gone).
struct DescriptionFix
{
  const char *entry;
  const char *from;
  const char *to; ///< Markdown
};

/// A task of the front page's index: its title, a sentence, and the entries it leads to,
/// each as its heading ("LODObject save STRING", "local"), or a section's title after
/// a "#" ("#Stopping a script").
struct Task
{
  const char *title;
  const char *text; ///< Markdown
  std::span<const char *const> entries;
};

/// A limit of the front page's table: what is limited, the number, what happens past it.
struct Limit
{
  const char *what;
  long long value;
  const char *past; ///< Markdown
};

/// What a routine of `callRuntime` does and what it leaves, by the name the program
/// tests ("autosharp " for the form that takes an angle); every routine has one.
struct Routine
{
  const char *name;
  const char *text; ///< Markdown
};

/// An example of the tables that does not run as written, with a form that does.
struct Correction
{
  const char *entry;
  const char *example;   ///< the example exactly as the table has it
  const char *corrected; ///< code that runs
};

/// Examples that run but wait for a peer or another program: they are run in the form
/// given here (a shorter time-out), which the reference does not show.
struct CheckedAs
{
  const char *entry;
  const char *example;
  const char *checked;
};

/// A file that worked examples read, made in the scratch folder before they run.
struct ScratchFile
{
  const char *name;
  const char *bytes;
};

/// Code shown in a hand-written section, with the value it must give (the value's text
/// as KvScript prints a result), or "error: " and a text that the first error it stops
/// with holds.
struct Worked
{
  const char *code;
  const char *result;
  /// When set, the code is a script run in a batch, as `KvScript -f` runs it: a run per
  /// item (the items one a line, each the run's `this`); the result is the last run's.
  const char *batch = nullptr;
  /// When set, a text that the first error of the code holds: the code reports that
  /// error, goes on, and still gives the result.
  const char *error = nullptr;
};

/// A hand-written section: Markdown in which "@CODE n@" stands for worked example n,
/// shown as an indented code block followed by its result.
struct Section
{
  const char *text;
  std::span<const Worked> examples;
};

/// Code run before every example, of the tables and of the sections: the variables the
/// examples use, with values of their types.
extern const char *const Prelude;

extern const std::span<const Note> Notes;
extern const std::span<const DescriptionFix> DescriptionFixes;
extern const std::span<const Task> Tasks;
extern const std::span<const Limit> Limits;
extern const std::span<const Routine> Routines;
/// The sections of the front page, before the libraries: the language on one page.
extern const std::span<const Section> FrontSections;
extern const std::span<const Correction> Corrections;
extern const std::span<const CheckedAs> CheckedForms;
extern const std::span<const ScratchFile> ScratchFiles;
extern const std::span<const Section> Sections;

} // namespace CommandRefTexts
