// The matrix library's parts that a script's result line cannot show: error texts, read-only
// stacks, matrices made from the type alone, the cut text form, the floating-point
// precision around determinants and the same bits on every build. The commands
// themselves are tested by tests/scripts/libraries/matrix.zqkvs and determinant.zqkvs.

#include "common/MessageCapture.hpp"
#include "engine/EngineTestSupport.hpp"
#include "scripthost/LibraryRun.hpp"
#include "scripthost/matrix/Determinant.hpp"
#include "scripthost/matrix/ExtendedPrecision.hpp"
#include "scripthost/matrix/GdMatrix.hpp"
#include "scripthost/matrix/MatrixLibrary.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

namespace
{

TEST(MatrixLibrary, RecordsAndTheProductPriority)
{
  EXPECT_EQ(19u, MatrixLibrary.binary.size());
  EXPECT_EQ(17u, MatrixLibrary.unary.size());
  for (const BinaryOperatorRecord &record : MatrixLibrary.binary)
  {
    EXPECT_EQ(4, record._priority);
    EXPECT_STREQ("Matrix", record._category);
  }
  for (const UnaryFunctionRecord &record : MatrixLibrary.unary) EXPECT_STREQ("Matrix", record._category);
  // "*" keeps the core's priority: the vector product binds before "+" (which joins the
  // arrays here), and "++" after both.
  LibraryRun run;
  EXPECT_EQ(7, run.state.FindBinary("*")._priority);
  EXPECT_EQ("[2,2,4]", Text(run.Run("[1] + [2, 4] * 1 ++ [1]")));
}

// Every documented example gives its documented result.
TEST(MatrixLibrary, ExamplesGiveTheirResults)
{
  LibraryRun run;
  auto check = [&](const RString &example, const RString &result) {
    if (result.IsEmpty()) return;
    EXPECT_EQ(std::string(result), Text(run.Run(example.Data()))) << example.Data();
  };
  for (const BinaryOperatorRecord &record : MatrixLibrary.binary) check(record._example, record._exampleResult);
  for (const UnaryFunctionRecord &record : MatrixLibrary.unary) check(record._example, record._exampleResult);
}

TEST(MatrixLibrary, ErrorTexts)
{
  LocalizeTable table({{"STR_EVAL_FOREIGN", "%s"},
                       {"STR_EVAL_TYPE", "Type %s, expected %s"},
                       {"STR_EVAL_TYPESCALAR", "Number"},
                       {"STR_EVAL_TYPEARRAY", "Array"},
                       {"STR_EVAL_TYPESTRING", "String"}});
  struct Case
  {
    const char *script;
    int error;
    const char *text;
  };
  // A type error names the command that refused the operand.
  const Case cases[] = {
    {"[mxScale 2] mxInterpolate 0.5", EvalForeign, "stack is too small"},
    {"[mxScale 2, 5] mxInterpolate 0.5", EvalType, "mxInterpolate: Type Number, expected Matrix"},
    {"mxLoadDirAside [[0, 0, 1]]", EvalForeign, "Excepted 2 parameters (vectors)"},
    {"mxLoadDirUp [5, [0, 1, 0]]", EvalType, "mxLoadDirUp: Parameter 1: Type Number, expected Array"},
    {"mxLoadUpAside [[0, 1, 0], \"x\"]", EvalType, "mxLoadUpAside: Parameter 2: Type String, expected Array"},
    {"mxLoadUpDir [[0, 1], [0, 0, 1]]", EvalForeign, "Excepted 3-dim vector as parameter 1"},
    {"mxLoadDirUp [[0, 0, 1], [0, 1, 0, 0]]", EvalForeign, "Excepted 3-dim vector as parameter 2"},
    {"mxMove [1, 2]", EvalType, "mxMove: Type Array[2], expected Array[3]"},
    {"[1, 2, 3] mxPivotScale [2]", EvalType, "mxPivotScale: Type Array[1], expected Array[3]"},
    {"mxLoad [[1, 0, 0]]", EvalType, "mxLoad: Type Array[1], expected Array[4]"},
    {"mxLoad [[1, 0, 0], [0, 1, 0], \"z\", [0, 0, 0]]", EvalType, "mxLoad: Type String, expected Array"},
    {"mxRotate [0, 0, 1]", EvalType, "mxRotate: Type Array, expected [axis, angle] or [x, y, z, angle]"},
    {"[1, 2] ** [1, 2, 3]", EvalType, "**: Type Array[2], expected Array[3]"},
  };
  LibraryRun run;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.script);
    MessageCapture messages;
    run.Run(c.script);
    EXPECT_EQ(c.error, run._error);
    EXPECT_EQ(c.text, run._errorText);
  }
}

TEST(MatrixLibrary, ReadOnlyArraysAreReportedAndStacksChangeAllTheSame)
{
  LocalizeTable table({{"STR_EVAL_FOREIGN", "%s"}});
  MessageCapture messages;
  LibraryRun run;
  GameValue stack = MakeArray({GameValue(1.0f)});
  stack.GetData()->SetReadOnly(true);
  run.Set("_s", stack);

  run.Run("_s mxPush (mxScale 2)");
  EXPECT_EQ(EvalForeign, run._error);
  EXPECT_EQ("Readonly stack", run._errorText);
  EXPECT_EQ(2, stack.GetArray().Size());

  GameValue top = run.Run("mxPop _s");
  EXPECT_EQ("Readonly stack", run._errorText);
  EXPECT_EQ(1, stack.GetArray().Size());

  // transformFast refuses a read-only array, and skips a read-only point inside one.
  GameValue fixedPoint = MakeArray({GameValue(1.0f), GameValue(1.0f), GameValue(1.0f)});
  fixedPoint.GetData()->SetReadOnly(true);
  run.Set("_f", fixedPoint);
  EXPECT_EQ("<null>", Text(run.Run("(mxScale 2) transformFast _s")));
  EXPECT_EQ(EvalBadVar, run._error);
  EXPECT_EQ("[[1,1,1],[2,2,2]]", Text(run.Run("_p = [_f, [1, 1, 1]]; (mxScale 2) transformFast _p")));
  EXPECT_EQ(0, run._error);
}

TEST(MatrixLibrary, AMatrixFromTheTypeAloneHoldsQuietNaNs)
{
  LibraryRun run;
  GameValue value = run.state.CreateGameValue(GameMatrix);
  const GdMatrix *m = GetMatrix(value);
  ASSERT_NE(nullptr, m);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) EXPECT_EQ(MatrixUnsetBits, std::bit_cast<uint32_t>(m->Get(i, j)));
  EXPECT_EQ("[1.$,1.$,1.$][1.$,1.$,1.$][1.$,1.$,1.$][1.$,1.$,1.$]", Text(value));
  EXPECT_FALSE(value.IsEqualTo(value));

  GameValue copy(m->Clone());
  const GdMatrix *c = GetMatrix(copy);
  EXPECT_EQ(1, c->RefCounter());
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) EXPECT_EQ(MatrixUnsetBits, std::bit_cast<uint32_t>(c->Get(i, j)));
}

TEST(MatrixLibrary, LoadReturnsWhatItFilledBeforeTheFault)
{
  MessageCapture messages;
  LibraryRun run;
  GameValue rows = MakeArray({MakeArray({GameValue(1.0f), GameValue(2.0f), GameValue(3.0f)}),
                              MakeArray({GameValue(4.0f), GameValue(5.0f)})});
  for (int count : {2, 4})
  {
    if (count == 4) rows.GetData()->GetArrayWritable().Resize(4);
    run.state.BeginContext(&run.space);
    GameValue m = MatrixHandlers::Load(&run.state, rows);
    EXPECT_EQ(EvalType, run.state.GetLastError());
    run.state.EndContext();
    // Too few rows: nothing filled; a short second row: the first row stays.
    const char *expected = count == 2 ? "[1.$,1.$,1.$][1.$,1.$,1.$][1.$,1.$,1.$][1.$,1.$,1.$]"
                                      : "[1.0,2.0,3.0][1.$,1.$,1.$][1.$,1.$,1.$][1.$,1.$,1.$]";
    EXPECT_EQ(expected, Text(m)) << count;
  }
}

TEST(MatrixLibrary, TheTextIsCutAt499Characters)
{
  LibraryRun run;
  GameValue m = run.Run("mxLoad [[-3e38, -3e38, -3e38], [-3e38, -3e38, -3e38], [-3e38, -3e38, -3e38], "
                        "[-3e38, -3e38, -3e38]]");
  std::string text = Text(m);
  EXPECT_EQ(size_t(MatrixTextBufferSize - 1), text.size());
  EXPECT_EQ("[-300000000549775580000000000000000000000.0,", text.substr(0, 44));
}

// Precision control: 53 bits, as Windows starts its threads.
constexpr uint16_t DoublePrecision = 0x200;

TEST(MatrixLibrary, DeterminantsLeaveThePrecisionSettingAsItWas)
{
  const uint16_t saved = GetFpuControlWord();
  const uint16_t before = uint16_t((saved & ~FpuPrecisionMask) | DoublePrecision);
  SetFpuControlWord(before);
  LibraryRun run;
  std::vector<std::string> results;
  for (const char *script :
       {"determinant [[1, 2], [3, 4]]", "[[1, 2], [2, 4]] solveEquation [1, 1]", "[[1, 2], [3, 4]] solveEquation [1, 1]"})
  {
    results.push_back(Text(run.Run(script)));
    EXPECT_EQ(before, GetFpuControlWord()) << script;
  }
  SetFpuControlWord(saved);
  EXPECT_EQ((std::vector<std::string>{"-2", "[]", "[-1,1]"}), results);
}

// The same bits on every build: native, Windows x86_64 and i686 each check this table.
TEST(MatrixLibrary, SameBitsOnEveryBuild)
{
  LibraryRun run;
  GameValue all = run.Run(
    "_m = [[0.1, 0.2, 0.3, 0.7], [0.4, 0.5, 0.61, -1.3], [0.7, 0.8, 0.9, 1e-3], [3, 1, 4, 1.5]];"
    "_r = mxRotate [1, 2, 3, 33]; _s = [_r, mxMove [0.1, 0.2, 0.3] * mxScale 1.7] mxInterpolate -0.3;"
    "[determinant _m, _m solveEquation [1, 2, 3, 4], mxGet _r, mxGet _s, mxGet (mxInverse _s),"
    "mxGet (mxLoadDirUp [[1, 2, 3], [0.3, 1, 0]]), [1, 2, 3] angle [3, -1, 2], [1, 2, 3] cosAngle [3, -1, 2],"
    "vectorSize [0.1, 0.2, 0.3], [0.1, 0.2] distanceFrom [0.7, -0.4, 0.3], [0.1, 0.2, 0.3] . [0.3, 0.2, 0.1]]");
  std::vector<uint32_t> bits;
  std::vector<GameValue> pending{all};
  while (!pending.empty())
  {
    GameValue value = pending.front();
    pending.erase(pending.begin());
    if (value.GetType() == GameArray)
      for (int i = value.GetArray().Size() - 1; i >= 0; i--) pending.insert(pending.begin(), value.GetArray()[i]);
    else bits.push_back(std::bit_cast<uint32_t>(value.GetScalar()));
  }
  const std::vector<uint32_t> expected = {
      0x3F0208B0, 0xBFE9513E, 0x406F22BC, 0x3FB7011F, 0x3C0DEC81, 0x3F59A652, 0x3EEB61B3, 0xBE835AAF,
      0xBED3C80D, 0x3F627FF0, 0x3E5BDADE, 0x3EA6C129, 0xBD9C81F3, 0x3F713FF8, 0x00000000, 0x00000000,
      0x00000000, 0x3F7E7C07, 0x3DC24EC1, 0xBD58DDAE, 0xBDADD03E, 0x3F7ED3B2, 0x3D347086, 0x3D878F92,
      0xBC7E7621, 0x3F7F6859, 0x3DF3B646, 0x3E73B646, 0x3EB6C8B5, 0x3F7E80C3, 0xBDC03E09, 0x3D69131D,
      0x3DB37268, 0x3F7EE22B, 0xBD2105F6, 0xBD844987, 0x3CB1FCB6, 0x3F7F787C, 0xBDEDC4C8, 0xBE6F2740,
      0xBEB51525, 0x3F733A60, 0xBE91EFD4, 0xBE01B8BA, 0x3E24AE32, 0x3F4BAF05, 0xBF158332, 0x3E88D677,
      0x3F08D677, 0x3F4D41B2, 0x00000000, 0x00000000, 0x00000000, 0x42700000, 0x3F000000, 0x3EBF92A8,
      0x3F666666, 0x3DCCCCCE,
  };
  EXPECT_EQ(expected, bits);
}

// The determinant before its rounding to float: the products and sums in extended
// precision give these bits, whatever precision the build's threads start with.
TEST(MatrixLibrary, DeterminantSumsInExtendedPrecision)
{
  float m[25];
  for (int i = 0; i < 25; i++) m[i] = float(i * i % 7 + 1) / float(i % 5 + 3);
  const uint16_t saved = GetFpuControlWord();
  SetFpuControlWord(uint16_t((saved & ~FpuPrecisionMask) | DoublePrecision));
  double d;
  {
    ExtendedPrecisionScope extended;
    d = ComputeDeterminant(5, m);
  }
  SetFpuControlWord(saved);
  EXPECT_EQ(0xBFDA222200C16C1Bull, std::bit_cast<uint64_t>(d)); // 53 bits would end in ...1C
}

} // namespace

namespace
{
// The determinant by elimination against the cofactor expansion, and the elimination's
// solution against Cramer's rule over the expansion, on generated matrices: dense ones
// with fractions, ones with many zeros (rows swapped by the pivot search), and singular
// ones of whole numbers (a row twice another: the expansion gives exactly 0).
TEST(MatrixLibrary, EliminationGivesWhatTheExpansionGives)
{
  uint32_t seed = 2024;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  ExtendedPrecisionScope extended;
  for (int round = 0; round < 300; round++)
  {
    const int n = 1 + int(next(11));
    const int kind = round % 3;
    std::vector<float> m(static_cast<size_t>(n * n)), b(static_cast<size_t>(n));
    for (float &e : m) // fractions in the dense ones, whole numbers in the others
      e = kind == 1 && next(3) != 0 ? 0.0f : float(int(next(41)) - 20) / float(kind == 0 ? 1 + next(4) : 1);
    for (float &e : b) e = float(int(next(21)) - 10);
    if (kind == 2 && n > 1)
    {
      const int from = int(next(uint32_t(n))), to = (from + 1 + int(next(uint32_t(n - 1)))) % n;
      for (int c = 0; c < n; c++) m[size_t(to * n + c)] = 2 * m[size_t(from * n + c)];
    }
    const double expanded = ComputeDeterminant(n, m.data());
    const double eliminated = EliminationDeterminant(n, m.data());
    // Hadamard's bound: the product of the rows' lengths bounds the determinant and so
    // the rounding of both routes.
    double bound = 1;
    for (int r = 0; r < n; r++)
    {
      double length = 0;
      for (int c = 0; c < n; c++) length += double(m[size_t(r * n + c)]) * m[size_t(r * n + c)];
      bound *= std::sqrt(length) + 1;
    }
    if (kind == 2 && n > 1)
    {
      EXPECT_EQ(0.0, expanded) << round;
    }
    EXPECT_NEAR(expanded, eliminated, bound * 1e-14) << "round " << round << ", " << n << " rows";

    std::vector<double> x(size_t(n), 12345.0);
    const bool solved = EliminationSolve(n, m.data(), b.data(), x.data());
    EXPECT_EQ(eliminated != 0, solved) << round;
    if (!solved || expanded == 0) continue;
    for (int g = 0; g < n; g++)
    {
      std::vector<float> mg = m;
      for (int r = 0; r < n; r++) mg[size_t(r * n + g)] = b[size_t(r)];
      const double cramer = ComputeDeterminant(n, mg.data()) / expanded;
      EXPECT_NEAR(cramer, x[size_t(g)], 1e-9 * (std::fabs(cramer) + 1) * bound / std::fabs(expanded))
        << "round " << round << ", unknown " << g;
    }
  }
  EXPECT_EQ(0.0, EliminationDeterminant(0, nullptr));
  EXPECT_EQ(0.0, EliminationDeterminant(MaxDeterminantSize + 1, nullptr));
}
} // namespace
