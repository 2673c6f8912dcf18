// commandref: writes the command reference of KvScript (docs/commands.md) on the standard
// output, from the registration tables of the libraries KvScript registers: the core
// library first, then the script libraries in their order; in each library its types,
// then its binary, unary and nullary records in registration order, each with its
// operand and result types, description, example and example result, with the notes of
// CommandRefTexts; then the hand-written sections on errors, patterns, reading and writing. A test
// compares the checked-in file with this output.
//
// Every example, and every piece of code of the sections, is run as it is written, each in
// a GameState of its own in a scratch folder that holds the files of CommandRefTexts and is
// drive P: (standard output goes nowhere while they run). An example runs after
// CommandRefTexts::Prelude, which gives the variables the examples use values of their
// types. It counts as running when it gives no error at all and, for a command that gives
// a value, its value (or that of the variable its last statement assigns) is not nil. An
// example that does not run is marked, with its corrected form from CommandRefTexts, which
// must run. The value an example (or its corrected form) gives must be the stated example
// result (StatedOf); code of the sections must give the value shown. When an example or a
// corrected form stops running, gives another value than the one stated, or a correction is
// no longer needed, the program says so on the error output and exits with 1.
//
// This file puts the reference together; CommandRefReference writes the libraries'
// entries and the sections, CommandRefTables the generated front-page tables,
// CommandRefRunner runs the code, and CommandRefMarkdown makes the Markdown and its links.

#include "CommandRefMarkdown.hpp"
#include "CommandRefReference.hpp"
#include "CommandRefRunner.hpp"
#include "CommandRefTables.hpp"
#include "CommandRefTexts.hpp"
#include "El/Evaluator/CoreLibrary.hpp"
#include "El/Evaluator/EnglishErrorTexts.hpp"
#include "El/Evaluator/GameState.hpp"
#include "scripthost/program/ScriptLibraries.hpp"

#include <cstdio>
#include <cstring>
#include <string>

using namespace CommandRef;


// "--no-run": the same text without running anything (the Windows builds, whose tests run
// under wine: examples there open dialogs and message boxes that nobody answers).
int main(int argc, char **argv)
{
  bool run = !(argc > 1 && strcmp(argv[1], "--no-run") == 0);
  EnglishErrorTexts errorTexts;
  GameState state;
  RegisterScriptLibraries(state);

  ExampleRunner runner;
  Reference reference(state, runner, run);
  bool complete = true;
  {
    QuietOutput quiet;
    std::string libraries = LinkTo((std::string("#") + CoreLibrary.name).c_str());
    for (const CommandLibrary *library : ScriptLibraries)
      libraries += ", " + LinkTo((std::string("#") + library->name).c_str());
    reference.Add(
      "# KvScript commands\n\n"
      "The script language of `KvScript` and every command of its libraries. The front page: "
      "[Tasks](#tasks), an index by the work at hand; [The language on one page](#the-language-on-one-page); "
      "[Limits](#limits); [Special level resolutions](#special-level-resolutions); "
      "[The routines of callRuntime](#the-routines-of-callruntime); then "
      "[How the examples are run](#how-the-examples-are-run) and the commands, library by library: " +
      libraries + ".\n");
    reference.Add(TaskIndex());
    for (const CommandRefTexts::Section &section : CommandRefTexts::FrontSections) reference.Section(section);
    reference.Add(LimitTable());
    std::string generated;
    complete = SpecialResolutions(generated) && complete;
    complete = RoutineTable(generated) && complete;
    reference.Add(generated);
    reference.Add(
      "\n## How the examples are run\n\n"
      "Every command of `KvScript`, from its registration tables: the core library, then the "
      "libraries in the order the program registers them; in each its types, then its binary "
      "commands (`left name right`), unary commands (`name operand`) and nullary commands, in the "
      "order of their records. A type list such as `SCALAR,BOOL` takes either type; `ANY` takes "
      "every value. In a script, `supportInfo \"\"` lists the same commands by name and types. "
      "At the end: [Numbers](#numbers), [Nil](#nil), [Where variables live](#where-variables-live), "
      "[What an error stops](#what-an-error-stops), [Stopping a script](#stopping-a-script), "
      "[Patterns](#patterns) of `exploreFor`, "
      "[Reading a file line by line](#reading-a-file-line-by-line), [Writing a file](#writing-a-file), "
      "[How a text model file writes points and levels](#how-a-text-model-file-writes-points-and-levels), "
      "[What a text model file keeps](#what-a-text-model-file-keeps) and "
      "[Changing a config file](#changing-a-config-file).\n\n"
      "Every example is run when this file is made, in a folder of its own that is also drive P: "
      "and holds the files listed below, after the code below, which gives the variables the examples "
      "use values of their types: a model "
      "`_q3m` whose level `_object` (also `_mesh`, `_level`, `_obj` and `_reference`) holds two boxes, "
      "eleven animation phases and a named selection \"Component01\" (`_sel`, `_selection`), a face "
      "`_face`, a file `_f` (data.txt) open for reading and writing, and numbers, vectors and arrays. "
      "Copied into a script in a folder with these files, and with drive P: mapped to that folder "
      "(on Linux `VEXA_DRIVE_P=$PWD`), the code and an example give what this file says. "
      "Values print as `KvScript` prints a result: a model as its file name, its active level, that "
      "level's resolution and its count of levels (`\"house.q3m\" c:0 r:0 n:1`), a level as its counts of "
      "points, faces and animation phases (`16/12/11`), a face as its texture and material (file names "
      "only, `box_co.paa,`), nil as the name of its type (`string`, `scalar`, `any`; stated as nil), the "
      "empty value as `<null>`. "
      "An example counts as running when it gives no error at all and, where the command gives a value, "
      "a value that is not nil (an example that ends in an assignment: the variable's value), unless its "
      "stated result is nil or `<null>`; one "
      "that does not run as written is marked so, with a form that does. The stated example result is "
      "the value the example (or its corrected form) gives, as `KvScript` prints a result: strings in "
      "quotes, arrays in brackets, numbers as `str` writes them (blanks outside strings do not "
      "count), sometimes followed by a comment in parentheses that says what the value is or when it "
      "would be another. The value is compared with what the example gives, unless the comment begins "
      "with \"varies\": then it depends on the machine, the folder, the time or a peer, and the value "
      "shown is only an instance. Examples that wait for a "
      "peer are run with a shorter time-out and give nil when none comes. Examples that use "
      "`_namespace` need a namespace, which a program that hosts the language hands out: `KvScript` "
      "has none, and they are marked; they are run with one. This file is generated "
      "(a test fails when it is out of date, when an example or a corrected form stops running, or when "
      "an example gives another value than the one stated); "
      "after a change to a table, write it again with\n\n"
      "    cmake --build build/native --target commandref && build/native/tests/commandref > "
      "docs/commands.md\n\n"
      "The code run before each example:\n\n");
    reference.Add(Indented(CommandRefTexts::Prelude));
    reference.Add("\nThe files in the folder, each with what it holds (its lines end with a line feed):\n");
    for (const CommandRefTexts::ScratchFile &file : CommandRefTexts::ScratchFiles)
    {
      if (!*file.bytes)
        reference.Add(Format("\n%s: empty.\n", Code(file.name).c_str()));
      else
      {
        std::string bytes = file.bytes;
        if (bytes.back() == '\n') bytes.pop_back();
        reference.Add(Format("\n%s:\n\n", Code(file.name).c_str()));
        reference.Add(Indented(bytes.c_str()));
      }
    }
    reference.Library(CoreLibrary);
    for (const CommandLibrary *library : ScriptLibraries) reference.Library(*library);
    reference.Add(Format("\n%d records and %d types in %d libraries; %d examples, %d of them with a "
                         "corrected form.\n",
                         reference.Records(), reference.Types(), int(ScriptLibraries.size()) + 1,
                         reference.Examples(), reference.Corrected()));
    for (const CommandRefTexts::Section &section : CommandRefTexts::Sections) reference.Section(section);
  }
  std::string text = reference.Text();
  complete = Resolve(text) && complete;
  fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0) return 1;
  return reference.Failed() || !complete ? 1 : 0;
}
