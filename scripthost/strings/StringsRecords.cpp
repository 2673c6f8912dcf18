// The records of the command group "StringsArrays", in registration order.

#include "scripthost/strings/StringsLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"

namespace
{
using namespace StringsHandlers;

// Static storage matters here: a constexpr object such as the builder below can hold a pointer
// only to something whose address is fixed before the program runs. This text is the group's name
// and differs from the library's own name, "Strings", at the end of the file.
const char Category[] = "StringsArrays";
// The operand types in a record must match what its handler reads, since ArrayAt, for one, calls
// GetArray without a check of its own. They also tell the four "@" records apart: a number on the
// right goes to ArrayAt or StringAt, an array to the slices. The result type is no promise of a
// value: Find is listed as GameScalar but gives nil when the part is missing. In the slice
// example, [1,-3] on five elements becomes from 1 and to 1 + 3 = 4, so elements 1, 2 and 3 are
// taken.
constexpr CommandRecordBuilder Strings(Category);

// clang-format off
const BinaryOperatorRecord StringsBinary[] = {
  Strings.Binary(GameAny, "@", 9, ArrayAt, GameArray, GameScalar, "array", "index",
                 "The element at the index; a negative index counts from the end (-1 is the last). Nil out of range.",
                 "[1,2,3] @ -1", "3"),
  Strings.Binary(GameString, "@", 9, StringAt, GameString, GameScalar, "string", "index",
                 "The character at the index as a string; a negative index counts from the end. Empty out of range.",
                 "\"Hello\" @ 1", "\"e\""),
  Strings.Binary(GameArray, "@", 9, ArraySlice, GameArray, GameArray, "array", "[from] or [from,to]",
                 "The elements from \"from\" up to, not including, \"to\" (the end when missing). Negative \"from\" "
                 "counts from the end; a negative \"to\" is a count of elements from \"from\".",
                 "[\"a\",\"b\",true,3,8] @ [1,-3]", "[\"b\",true,3]"),
  Strings.Binary(GameString, "@", 9, StringSlice, GameString, GameArray, "string", "[from] or [from,to]",
                 "The characters from \"from\" up to, not including, \"to\", by the rules of array slicing.",
                 "\"Hello world\" @ [2,7]", "\"llo w\""),
  Strings.Binary(GameScalar, "find", 4, Find, GameString, GameString, "string", "part",
                 "The position (from 0) of the first occurrence of part in string; nil when there is none. The time "
                 "grows with the two lengths added, whatever the texts hold.",
                 "\"one two three\" find \"two\"", "4"),
  Strings.Binary(GameScalar, "findi", 4, FindNoCase, GameString, GameString, "string", "part",
                 "As find, with the letters A to Z compared without case.", "\"one two three\" findi \"TWO\"", "4"),
  Strings.Binary(GameArray, "sortBy", 4, SortBy, GameArray, GameString, "array", "code",
                 "Sorts the array in place; the code compares _x with _y and returns a number: negative when _x comes "
                 "first, positive when _y comes first, 0 when they are equal (equal elements keep their order). For "
                 "numbers {_x - _y} sorts from the smallest up and {_y - _x} from the largest down; for texts "
                 "{_x strCmp _y}. true and false read as 1 and 0, so a comparison that answers them only says "
                 "whether _x comes after _y: {_x > _y} sorts from the smallest up, while {_x < _y}, the usual slip, "
                 "sorts from the largest down. "
                 "Whatever the code answers, the sort runs it at most n log2 n times. Returns a new array with the "
                 "sorted elements. A code that returns anything else is an error, and the array stays as it was.",
                 "[3,2,1] sortBy {_x - _y}", "[1,2,3]"),
  Strings.Binary(GameScalar, "strCmp", 4, StrCmp, GameString, GameString, "a", "b",
                 "-1, 0 or 1 as a sorts before, equal to or after b, character codes compared as unsigned bytes.",
                 "\"a\" strCmp \"b\"", "-1"),
};

// Examples are C++ literals, so each backslash a script author should see is written twice.
// Numbers are floats, which limits the conversions: fromHex "-1" yields 4294967295, the nearest
// float is 4294967296, and toHex of that gives "0", because only the low 32 bits are kept; toHex
// -1 does give "FFFFFFFF". count uses the stored length, whereas find stops at the first zero
// byte. In the CEsc example at most two digits follow \x, so 41 becomes "A" and the "b" stays a
// letter. The splitPath drive takes "C:\" off the folder part, which leaves "test\".
const UnaryFunctionRecord StringsUnary[] = {
  Strings.Unary(GameScalar, "count", Count, GameString, "string", "The number of characters.",
                "count \"Hello\"", "5"),
  Strings.Unary(GameString, "CEsc", CEsc, GameString, "string",
                "The string with backslash escapes replaced: \\n, \\r, \\t, \\x and two hexadecimal digits, \\0 and "
                "octal digits; a backslash before any other character stands for that character.",
                "CEsc \"a\\x41b\"", "\"aAb\""),
  Strings.Unary(GameString, "chr", Chr, GameScalar, "code",
                "The one-character string of the code (modulo 256); code 0 gives the empty string.", "chr 65", "\"A\""),
  Strings.Unary(GameScalar, "asc", Asc, GameString, "string",
                "The code of the first character as a signed byte; nil for the empty string.", "asc \"A\"", "65"),
  Strings.Unary(GameArray, "splitPath", SplitPath, GameString, "path",
                "[drive, folder, file title, extension] of the path made absolute.",
                "splitPath \"C:\\test\\anFile.txt\"", "[\"C:\\\",\"test\\\",\"anFile\",\".txt\"]"),
  Strings.Unary(GameScalar, "val", Val, GameString, "string",
                "The number at the start of the string (blanks skipped, the rest ignored); 0 when there is none.",
                "val \"124abc\"", "124"),
  Strings.Unary(GameScalar, "fromHex", FromHex, GameString, "string",
                "The hexadecimal number at the start of the string (blanks skipped, then a sign and 0x allowed) as "
                "an unsigned 32-bit number; 0 when there is none. A minus sign gives 4294967296 less the number "
                "(\"-1\" gives 4294967295, which a number keeps as 4294967296 and str writes 4.29497e+009); a "
                "number past 32 bits gives 4294967295 as well.",
                "[fromHex \"12EC7\", fromHex \"0x1f\", fromHex \"-1\", fromHex \"none\"]",
                "[77511,31,4.29497e+009,0]"),
  Strings.Unary(GameString, "toHex", ToHex, GameScalar, "number",
                "The number rounded to a 32-bit integer in upper-case hexadecimal digits; negative numbers in two's "
                "complement.",
                "toHex 77511", "\"12EC7\""),
  Strings.Unary(GameString, "tolower", ToLower, GameString, "string",
                "A copy with the letters A to Z in lower case.", "tolower \"AbC\"", "\"abc\""),
  Strings.Unary(GameString, "toupper", ToUpper, GameString, "string",
                "A copy with the letters a to z in upper case.", "toupper \"AbC\"", "\"ABC\""),
};

// clang-format on
} // namespace

// constinit makes the compiler reject the table unless it can be built before any run-time
// initializer, so code that runs during start-up in another source file can already read it.
// Anything added to it must therefore stay a constant expression. A const object at namespace
// scope is private to its source file by default; the extern declaration in StringsLibrary.hpp is
// what makes this one visible elsewhere, so that include has to stay. The designated initializers
// must keep the order in which CommandLibrary declares its members.
constinit const CommandLibrary StringsLibrary{
  .name = "Strings", .records = Strings, .binary = StringsBinary, .unary = StringsUnary};
