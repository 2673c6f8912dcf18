// The ObjectData commands on properties, masses, UV sets, animation phases, RTM files
// and runtime routines where a script's result line cannot show enough: the FOREIGN
// texts, what a failing command leaves behind, a level without masses, and files that
// must survive a failed export. The results are tested by
// tests/scripts/libraries/levelattributes.zqkvs and runtime.zqkvs.

#include "El/Evaluator/CoreTypes.hpp"
#include "common/TempFolder.hpp"
#include "engine/EngineTestSupport.hpp"
#include "modellib/ObjectData.hpp"
#include "modelscript/FailureCases.hpp"
#include "modelscript/ObjectDataLibrary.hpp"
#include "modelscript/ModelValues.hpp"
#include "scripthost/LibraryRun.hpp"
#include "support/platform/Files.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

using namespace KorvaneLib;

// One point, two phases at 0 and 1, and the property a = 1.
const char Fixture[] = "_o = getActiveObject newLODObject; _o addPoint [1,0,0]; _o addAnimFrame 0; "
                       "_o addAnimFrame 1; _o setProperty [\"a\", 1]";

// A point is valid only at index 0 here and a phase at 0 or 1, so most of the indices tried lie
// just past the end. The text 1/0/2 of a level gives its points, faces and phases, which shows
// that a failed call has added or removed none of them.
TEST(LevelAttributeCommands, FailuresReportAndLeaveTheLevelAsItWas)
{
  // An EvalType case leaves the text empty because RunFailureCases compares the text for
  // EvalForeign alone. The pairs for getAnimPoint and setAnimPoint name the phase first and the
  // point second: [0,1] fails on point 1, while [1,0] is the point's place in the second phase.
  const FailureCase cases[] = {
    {"_o setPointMass [1,5]", EvalForeign, "Index out of range", "_o getPointMass 0", "0"},
    {"_o setPointMass [0]", EvalType, "", "_o getPointMass 0", "0"},
    {"_o getPointMass 1", EvalForeign, "Index out of range", "_o", "1/0/2"},
    {"_o getAnimPoint [2,0]", EvalForeign, "Index or frame is out of range", "_o", "1/0/2"},
    {"_o getAnimPoint [0]", EvalType, "", "_o", "1/0/2"},
    {"_o setAnimPoint [0,1,[5,5,5]]", EvalForeign, "Index or frame is out of range", "_o getAnimPoint [0,0]",
     "[1,0,0]"},
    {"_o setAnimPoint [0,0,[1,2]]", EvalType, "", "_o getAnimPoint [0,0]", "[1,0,0]"},
    {"_o TimeFromFrame 2", EvalForeign, "frame is out of range", "_o", "1/0/2"},
    {"_o setFrameTime [-1,5]", EvalForeign, "frame is out of range", "_o TimeFromFrame 1", "1"},
    {"_o setFrameTime [0,\"5\"]", EvalType, "", "_o TimeFromFrame 0", "0"},
    {"_o deleteAnimFrame 2", EvalForeign, "frame is out of range", "countAnimations _o", "2"},
    {"_o setActiveFrame 2", EvalForeign, "frame is out of range", "getActiveFrame _o", "<null>"},
    {"_o copyFrame [0,2]", EvalForeign, "One of indices is out of range", "_o TimeFromFrame 0", "0"},
    {"_o copyFrame [0,1,1]", EvalType, "", "_o TimeFromFrame 0", "0"},
    {"updateActiveFrame _o", EvalForeign, "No active frame", "_o getAnimPoint [1,0]", "[1,0,0]"},
    {"_o callRuntime \"nosuch\"", EvalForeign, "Run-time routine has not been found.", "_o", "1/0/2"},
    {"_o callRuntime \"autosharp x\"", EvalForeign, "Run-time routine has not been found.", "_o", "1/0/2"},
  };
  RunFailureCases(Fixture, cases);
}

// The value must hold a GdObjectData, as the cast is unchecked. The callers use the pointer after
// the temporary GameValue is gone, while _o in the same run still refers to the level, so the
// LibraryRun has to outlive the pointer.
ObjectData *LevelOfValue(const GameValue &value)
{
  return static_cast<GdObjectData *>(value.GetData())->GetLevel();
}

// A level read from a file without masses has points but an empty mass array.
TEST(LevelAttributeCommands, SetPointMassSizesTheMassArrayFirst)
{
  LibraryRun run;
  ObjectData *level = LevelOfValue(run.Run("_o = getActiveObject newLODObject; {_o addPoint [_x,0,0]} forEach "
                                           "[0,2,4]; _o"));
  // Emptying the array directly gives the state of such a level without needing a file.
  level->Mass().Clear();
  // With no masses stored, a valid point reads as 0 and the centre is the origin, not an error.
  EXPECT_EQ(Text(run.Run("[_o getPointMass 2, massCenterOf _o]")), "[0,[0,0,0]]");
  // Only the point at x = 4 has mass, so the centre is (0 x 0 + 0 x 2 + 5 x 4) / 5 = 4.
  EXPECT_EQ(Text(run.Run("_o setPointMass [2,5]; [_o getPointMass 2, _o getPointMass 0, massCenterOf _o]")),
            "[5,0,[4,0,0]]");
  EXPECT_EQ(level->Mass().Size(), 3);
}

// The level's modification flag: set by the property and phase operations only.
TEST(LevelAttributeCommands, WhatMarksTheLevelChanged)
{
  struct Case
  {
    const char *command;
    // The flag expected after the command. setAnimPoint and copyFrame leave it clear although they
    // work on phases; addAnimFrame and deleteAnimFrame set it, and so does setProperty with nil.
    bool dirty;
  } cases[] = {
    {"_o setProperty [\"b\", 2]", true},
    {"_o setProperty [\"a\", nil]", true},
    {"_o setPointMass [0,2]", false},
    {"_o setActiveUVSet -1", false},
    {"_o setAnimPoint [0,0,[2,2,2]]", false},
    {"_o copyFrame [0,1]", false},
    {"_o addAnimFrame 0.5", true},
    {"_o deleteAnimFrame 0", true},
  };
  for (const Case &c : cases)
  {
    LibraryRun run;
    ObjectData *level = LevelOfValue(run.Run(std::string(Fixture) + "; _o"));
    // The fixture itself adds phases and a property, which set the flag; without this reset the
    // cases expecting false would fail.
    level->SetDirty(false);
    run.Run(c.command);
    EXPECT_EQ(level->IsDirty(), c.dirty) << c.command;
  }
}

// One level goes through refused and successful exports in turn, so the order matters: the
// properties set for one text export still hold in the next.
TEST(LevelAttributeCommands, AFailedExportKeepsTheOldFile)
{
  TempFolder folder;
  LibraryRun run;
  // The paths go in as script variables, so they need no quoting inside the command text.
  run.Set("_file", GameValue(RString(folder.Path("a.rtm").c_str())));
  run.Set("_text", GameValue(RString(folder.Path("a.txt").c_str())));
  // The selection gets its name through "as" before the save, because an unnamed one cannot be
  // saved. _e holds a level with no phases for the first refusal.
  run.Run(std::string(Fixture) + "; _o save ((selectAll newSelection _o) as \"bone\"); _e = newLODObject");
  ASSERT_EQ(run._error, EvalOK) << run._errorText;
  // Known content makes a file that was truncated or rewritten before the refusal show up.
  folder.Write("a.rtm", "old");
  // fewer than two phases: nothing to write
  EXPECT_EQ(Text(run.Run("(getActiveObject _e) exportRTM _file")), "false");
  EXPECT_EQ(folder.Read("a.rtm"), "old");
  // a read-only file is refused
  ASSERT_TRUE(Platform::SetFileReadOnly(folder.Path("a.rtm").c_str(), true));
  // The same level exports successfully below once the attribute is cleared, so the refusal comes
  // from the read-only file and not from the model.
  EXPECT_EQ(Text(run.Run("_o exportRTM _file")), "false");
  EXPECT_EQ(folder.Read("a.rtm"), "old");
  ASSERT_TRUE(Platform::SetFileReadOnly(folder.Path("a.rtm").c_str(), false));
  EXPECT_EQ(Text(run.Run("_o exportRTM _file")), "true");
  EXPECT_EQ(folder.Read("a.rtm").substr(0, 8), "RTM_0101");
  // the steps from the properties, Step before ZStep; the text form for ".txt"
  EXPECT_EQ(Text(run.Run("_o setProperty [\"ZStep\", 3]; _o setProperty [\"xstep\", \"0.5\"]; _o exportRTM _text")),
            "true");
  // The 50 characters are exactly these three lines, 18 + 16 + 16 with their line ends. The
  // property "xstep" is found whatever its case, a string serves as well as a number, and the
  // missing YStep gives 0.
  EXPECT_EQ(folder.Read("a.txt").substr(0, 50), "XStep length=0.5\r\nYStep length=0\r\nZStep length=3\r\n");
  // ZStep is still 3 here, so the 2 in the result shows that Step wins over it.
  EXPECT_EQ(Text(run.Run("_o setProperty [\"step\", 2]; _o exportRTM _text")), "true");
  EXPECT_EQ(folder.Read("a.txt").substr(0, 50), "XStep length=0.5\r\nYStep length=0\r\nZStep length=2\r\n");
  std::set<std::string> names;
  for (const std::string &name : folder.Entries()) names.insert(name);
  // Neither the refused nor the successful exports may leave another file in the folder.
  EXPECT_EQ(names, (std::set<std::string>{"a.rtm", "a.txt"}));
}

// A command added to or taken from the library has to be matched here, in the name set or in the
// record counts.
TEST(LevelAttributeCommands, RecordsOfTheUVSetsHaveTheirOwnCategory)
{
  // A set, so a name registered in several records or in both tables counts once; the sizes
  // checked below count records instead.
  std::set<std::string> uvSets;
  for (const BinaryOperatorRecord &record : ObjectDataLibrary.binary)
    if (std::string(record._category) == "KvScriptLib::ObjectData::UVSets") uvSets.insert(record._name);
  for (const UnaryFunctionRecord &record : ObjectDataLibrary.unary)
    if (std::string(record._category) == "KvScriptLib::ObjectData::UVSets") uvSets.insert(record._name);
  EXPECT_EQ(uvSets, (std::set<std::string>{"isUVSet", "setActiveUVSet", "deleteUVSet", "changeIdOfActiveUVSet",
                                           "getUVSetList", "getActiveUVSet"}));
  EXPECT_EQ(ObjectDataLibrary.binary.size(), 46u);
  EXPECT_EQ(ObjectDataLibrary.unary.size(), 18u);
  // deleteAnimFrame is registered as giving a number, and gives a BOOL.
  const BinaryOperatorRecord *deleteAnimFrame = nullptr;
  for (const BinaryOperatorRecord &record : ObjectDataLibrary.binary)
    if (!deleteAnimFrame && record._name == RString("deleteAnimFrame")) deleteAnimFrame = &record;
  ASSERT_NE(deleteAnimFrame, nullptr);
  // The declared type and the type really returned are both pinned, so changing either one alone
  // fails the test.
  EXPECT_TRUE(deleteAnimFrame->_operator->_retType == GameScalar);
  LibraryRun run;
  EXPECT_EQ(run.Run("_o = getActiveObject newLODObject; _o addAnimFrame 0; _o deleteAnimFrame 0").GetType(),
            GameBool);
}

} // namespace
