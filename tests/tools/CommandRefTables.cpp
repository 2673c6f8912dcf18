// The front page's generated sections of the command reference: tasks, limits, special
// level resolutions and the routines of callRuntime.

#include "CommandRefTables.hpp"

#include "CommandRefMarkdown.hpp"
#include "CommandRefTexts.hpp"
#include "modellib/LODObject.hpp"
#include "modelscript/ObjectDataLibrary.hpp"
#include "modeltools/SpecialLods.hpp"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

namespace CommandRef
{
namespace
{

// A whole number with a comma between thousands: 16777216 as 16,777,216.
std::string Thousands(long long value)
{
  std::string digits = std::to_string(value < 0 ? -value : value), out;
  for (size_t i = 0; i < digits.size(); i++)
  {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

// A resolution as a script writes it: 1000, 1e13, 1.1e16 (the exponent without its sign
// and leading zeros, which C run-times write differently: 1e+13, 1e+013).
std::string ScriptNumber(float value)
{
  char text[64];
  snprintf(text, sizeof(text), "%g", double(value));
  std::string out = text;
  size_t e = out.find('e');
  if (e == std::string::npos) return out;
  size_t digits = out.find_first_not_of("+0", e + 1);
  return out.substr(0, e + 1) + (digits == std::string::npos ? "0" : out.substr(digits));
}
} // namespace

// The front page's task index.
std::string TaskIndex()
{
  std::string out = "\n## Tasks\n\nWhere to start for a piece of work: the commands, and the sections of this file, that "
                    "it takes.\n";
  for (const CommandRefTexts::Task &task : CommandRefTexts::Tasks)
  {
    out += Format("\n### %s\n\n%s\n\n", task.title, task.text);
    std::string links;
    for (const char *entry : task.entries) links += (links.empty() ? "" : ", ") + LinkTo(entry);
    out += links + ".\n";
  }
  return out;
}

// The limits in one table, from the code's limit headers.
std::string LimitTable()
{
  std::string out = "\n## Limits\n\nThe fixed limits a script meets, as the code sets them, and what happens past "
                    "each.\n\n| limit | at most | past it |\n|---|---|---|\n";
  for (const CommandRefTexts::Limit &limit : CommandRefTexts::Limits)
    out += Format("| %s | %s | %s |\n", limit.what, Thousands(limit.value).c_str(), limit.past);
  return out;
}

// The special level resolutions, with the names the model library writes for them; each
// name must read back to its resolution. False when one does not.
bool SpecialResolutions(std::string &out)
{
  using namespace KorvaneLib;
  bool ok = true;
  out += "\n## Special level resolutions\n\n"
         "A level's resolution is a number: below " + ScriptNumber(VisualLevelLimit) +
         " a visual level of detail (the nearest level serves a resolution asked for), from there on the special levels "
         "below, which have names. A script gives a special level by its number: `_q3m setActiveSpecial "
         "1e13` makes the geometry level active, `_q3m setResolution 1e15` makes the active level the memory level; no "
         "command gives a level's name (examples/report.zqkvs prints the names from a table of its own). A text model "
         "file is written with every level as its number (`:lod 1e+013`), and read with a number or a name in double "
         "quotes (`:lod \"Geometry\"`): [How a text model file writes points and "
         "levels](#how-a-text-model-file-writes-points-and-levels). "
         "Names are read without case, and blanks, underscores and hyphens are passed over (\"view_cargo_geometry\" "
         "is \"View - Cargo - Geometry\").\n\n| resolution | name |\n|---|---|\n";
  std::vector<float> resolutions = {ViewGunnerResolution, ViewPilotResolution, ViewCargoResolution, GeometryResolution};
  // k * 1e15 in double, then the float nearest to it, as the literal 1.5e16f is
  for (int k = 1; k <= 21; k++) resolutions.push_back(float(double(k) * 1e15));
  for (float r : resolutions)
  {
    std::string name = SpecialLodName(r).Data();
    bool named = SpecialLodResolution(name.c_str()) == r;
    out += Format("| %s | %s |\n", ScriptNumber(r).c_str(),
                  named ? Code(name).c_str() : ("written " + Code(name) + ", read by the names below").c_str());
  }
  // The shadow volumes of the views are read under two names each, and two of them are
  // written as numbers.
  const struct
  {
    const char *name;
    float resolution;
  } alsoRead[] = {{"ShadowVolume - View - Cargo", 1.8e16f},
                  {"View - Pilot - ShadowVolume", 1.9e16f},
                  {"ShadowVolume - View - Pilot", 1.9e16f},
                  {"View - Gunner - ShadowVolume", 2e16f},
                  {"ShadowVolume - View - Gunner", 2e16f}};
  out += "\nRead as well:";
  for (const auto &name : alsoRead)
  {
    if (SpecialLodResolution(name.name) != name.resolution)
    {
      fprintf(stderr, "the name \"%s\" no longer reads as %s\n", name.name, ScriptNumber(name.resolution).c_str());
      ok = false;
    }
    out += Format(" %s is %s%s", Code(name.name).c_str(), ScriptNumber(name.resolution).c_str(),
                  &name == &alsoRead[std::size(alsoRead) - 1] ? ".\n" : ";");
  }
  std::string shadow = SpecialLodName(ShadowVolumeBase + 2).Data(), edit = SpecialLodName(EditBase + 12).Data();
  // (the names of numbered levels read back too)
  for (float r : {ShadowVolumeBase + 2, EditBase + 12})
    if (SpecialLodResolution(SpecialLodName(r).Data()) != r)
    {
      fprintf(stderr, "the name \"%s\" no longer reads as %s\n", SpecialLodName(r).Data(), ScriptNumber(r).c_str());
      ok = false;
    }
  out += Format("\nNumbered levels: %s + x is shadow volume x and %s + x edit level x, for x from 0 up to %s "
                "(%s is named %s, %s is named %s). In a text model file a name with a hyphen in "
                "front is the negative resolution: \"-Geometry\" is -1e13.\n",
                ScriptNumber(ShadowVolumeBase).c_str(), ScriptNumber(EditBase).c_str(),
                ScriptNumber(NumberedLevelRange).c_str(), ScriptNumber(ShadowVolumeBase + 2).c_str(),
                Code(shadow).c_str(), ScriptNumber(EditBase + 12).c_str(), Code(edit).c_str());
  return ok;
}

// Every routine of callRuntime, in the order the program tries them, with what it does
// and leaves. False when a routine has no text or a text no routine.
bool RoutineTable(std::string &out)
{
  bool ok = true;
  out += "\n## The routines of callRuntime\n\n"
         "`_level callRuntime \"name\"` runs a routine of the model library on the level, in place; the name is "
         "compared without case. Unless the table says otherwise it gives the level back. A name that is none of "
         "these is the error \"Run-time routine has not been found.\" Components are named selections "
         "\"Component01\", \"Component02\" ...: connected parts of the level (points joined by faces); a point "
         "that no face uses is a component of its own.\n\n| name | what it does and leaves |\n|---|---|\n";
  std::set<std::string> names;
  for (const char *name : ObjectDataHandlers::RuntimeRoutineNames())
  {
    names.insert(name);
    const CommandRefTexts::Routine *text = nullptr;
    for (const CommandRefTexts::Routine &routine : CommandRefTexts::Routines)
      if (strcmp(routine.name, name) == 0) text = &routine;
    if (!text)
    {
      fprintf(stderr, "the routine \"%s\" of callRuntime has no text in CommandRefTexts::Routines\n", name);
      ok = false;
      continue;
    }
    std::string shown = name;
    if (!shown.empty() && shown.back() == ' ') shown += "<angle>";
    out += Format("| %s | %s |\n", Code(shown).c_str(), text->text);
  }
  for (const CommandRefTexts::Routine &routine : CommandRefTexts::Routines)
    if (!names.count(routine.name))
    {
      fprintf(stderr, "CommandRefTexts::Routines has \"%s\", which callRuntime does not know\n", routine.name);
      ok = false;
    }
  return ok;
}

} // namespace CommandRef
