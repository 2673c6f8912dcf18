// The records of the command group "PreprocCmd", in registration order.

#include "scripthost/strings/PreprocLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"

namespace
{
using namespace PreprocHandlers;

const char Category[] = "PreprocCmd";
// Each record below is made through this builder, which carries the category, so the tables need
// not repeat it.
constexpr CommandRecordBuilder Preproc(Category);

// clang-format off
const BinaryOperatorRecord PreprocBinary[] = {
  Preproc.Binary(GameString, "preprocFile", 4, PreprocFile, GameString, GameString, "String", "Code",
                 "Preprocesses the text that the control code returns for the name. The control code runs for the name "
                 "and for every #include, with the name in _this, and returns the text (nil: the file cannot be "
                 "opened). Returns the result, or nil on failure (see preprocError).",
                 "\"main.h\" preprocFile {readTextFile _this}"),
};

// The nil of a file that cannot be read is what a control code hands on to OpenInclude, which then
// opens no stream.
const UnaryFunctionRecord PreprocUnary[] = {
  Preproc.Unary(GameString, "readTextFile", ReadTextFile, GameString, "string",
                "The whole file as a string, bytes as they are; nil when it cannot be read.",
                "readTextFile \"notes.txt\""),
};

// Commands without operands, so their handlers get only the state. In the first example
// readTextFile gives nil, no stream is opened, and the failure is kept as code 1 with its text
// from ErrorMessageOf. In the second, the code runs before the level is raised, so str makes "0",
// and that text is then preprocessed as the content of main.h.
const NularOperatorRecord PreprocNular[] = {
  Preproc.Nular(GameArray, "preprocError", PreprocError, "[code, line, file, message] of the last failed preprocFile.",
                "\"missing.h\" preprocFile {readTextFile _this}; preprocError",
                "[1,0,\"missing.h\",\"Unable to read specified file\"]"),
  Preproc.Nular(GameScalar, "preprocCurLevel", PreprocCurLevel,
                "Inside a control script of preprocFile: 0 for the main name, 1 for an include in it, and so on.",
                "\"main.h\" preprocFile {str preprocCurLevel}", "\"0\" (the text of the control code: the level of main.h, 0)"),
};
// clang-format on
} // namespace

// constinit makes the compiler refuse an initializer that is not constant, so the library is
// complete before any dynamic initialization in other files can use it. The header's extern
// declaration gives this const object external linkage. A new command needs its record in the
// table that fits its number of operands, and a handler declared in the header.
constinit const CommandLibrary PreprocLibrary{.name = "Preproc",
                                              .records = Preproc,
                                              .binary = PreprocBinary,
                                              .unary = PreprocUnary,
                                              .nular = PreprocNular};
