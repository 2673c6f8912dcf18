#pragma once
// Every limit of the script engine, in one place.

namespace EvalLimits
{

/// Contexts that the context stack holds inside the GameState before it moves to the heap.
constexpr int ContextInlineCount = 64;
/// Nested evaluation contexts (blocks run by call, if, while ...) before BeginContext
/// refuses with STACK OVERFLOW instead of letting a runaway recursion exhaust the
/// thread's stack (the shipped program has a 1 MB stack).
constexpr int MaxContextDepth = 400;
/// Nesting of arrays that printing, cloning and the containment test of "set" follow:
/// deeper items print as "..." and do not clone, and a deeper array that holds arrays
/// counts as contained. Scripts can nest arrays (or close a cycle through several arrays)
/// without limit.
constexpr int MaxArrayNesting = 512;
/// Entries of the expression stack of one context.
constexpr int ExpressionStackSize = 256;
/// Characters of a text run as code: what a script file may expand to (the
/// preprocessor's limit, 16 MB), so that a text made at run time and given to call, or
/// read from the standard input, is held to the size of a script that could hold it.
/// A longer one is refused with LINE_LONG before any of it is read.
constexpr int MaxCodeLength = 16 << 20;
/// Items of a script array. A number is a 32-bit float, exact for every integer up to
/// this, so index and count operands are converted exactly up to it; "set" and "resize"
/// refuse to make an array longer, as do the commands that make arrays ("+", "toArray",
/// CoreHandlers::ArrayFits), and an operand past it is refused with a message that names
/// the limit.
constexpr int MaxArrayItems = 16 << 20;
/// Characters of a name in script text; further characters are read and ignored.
constexpr int MaxNameLength = 1023;
/// Characters of an error text, terminator included.
constexpr int ErrorTextSize = 1024;
/// Characters of the text form of a number or of a nil, terminator included.
constexpr int ValueTextSize = 1024;
/// Rounds of a while loop in a plain GameState (0 means no limit).
constexpr int MaxWhileIterations = 10000;
/// On-screen lines of an error report, how long they stay, and how much of the text
/// after the error position the report shows.
constexpr int ErrorLineCount = 25;
constexpr int ErrorDisplayTime = 10000;
constexpr int ErrorShownAfter = 256;

} // namespace EvalLimits
