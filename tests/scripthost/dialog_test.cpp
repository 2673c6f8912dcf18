// The dialog description language without windows: the template bytes of small
// descriptions, the errors that stop a description, what the record's tables receive,
// and the value rules that turn control texts and positions into script values. The
// dialogs themselves run in tests/windows/script_dialog_test.cpp.

#include "common/MessageCapture.hpp"
#include "scripthost/program/ScriptLibraries.hpp"
#include "scripthost/dialogs/DialogRecord.hpp"
#include "scripthost/dialogs/DialogTemplate.hpp"
#include "scripthost/dialogs/DialogValues.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

/// Expected template bytes, written field by field.
class Bytes
{
public:
  // Compared as a whole with the writer's output. Pad also takes its size as the offset from the
  // start of the template, so a Bytes must hold one template from its first byte.
  std::vector<uint8_t> bytes;
  // Stores the low byte first, the order a dialog template has in memory, whatever the byte order
  // of the machine: W(0x1234) appends 34 12.
  Bytes &W(uint16_t v)
  {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
    return *this;
  }
  // The low word goes first, so D(0x10C80854) appends 54 08 C8 10.
  Bytes &D(uint32_t v) { return W(uint16_t(v)).W(uint16_t(v >> 16)); }
  // Template strings are 16-bit units closed by a zero unit. Widening byte by byte is right for
  // ASCII only; going through uint8_t keeps a negative char from being sign-extended.
  Bytes &T(const char *ascii)
  {
    for (const char *p = ascii; *p; ++p) W(uint8_t(*p));
    return W(0);
  }
  // Adds zero bytes up to the next multiple of 4 and nothing when the size is one already. Header
  // and Item both end with it, so that the next item starts on the 4-byte boundary that the
  // template format asks for.
  Bytes &Pad()
  {
    while (bytes.size() % 4) bytes.push_back(0);
    return *this;
  }
  /// The header of a dialog of items items.
  Bytes &Header(uint32_t style, uint16_t items, uint16_t cx, uint16_t cy, const char *title)
  {
    // The two zeros after the item count are the position, the two after the size are the empty
    // menu and class. The font's size and face follow the title; the padding comes last because
    // both strings vary in length.
    return D(style).D(0).W(items).W(0).W(0).W(cx).W(cy).W(0).W(0).T(title).W(8).T("MS Sans Serif").Pad();
  }
  /// An item of a predefined class (atom) or a named one.
  Bytes &Item(uint32_t style, uint16_t x, uint16_t y, uint16_t cx, uint16_t cy, uint16_t id, uint16_t atom,
              const char *text, const char *className = nullptr)
  {
    // The fields before the class have a fixed size. The class is then either the marker 0xFFFF
    // with an atom or a string, and the zero word after the text says that no creation data
    // follows.
    D(style).D(0).W(x).W(y).W(cx).W(cy).W(id);
    if (className) T(className);
    else W(0xFFFF).W(atom);
    return T(text).W(0).Pad();
  }
};

// Holds all that one description needs: the interpreter, its variables, the record and the writer.
// Whatever a run leaves in them stays for the next call on the same object, which lets a test
// inspect the record after Build.
class DialogRun
{
public:
  UnlGameState state;
  GameVarSpace space;
  // Takes the address of state, so it has to stay declared below it: members are built in the
  // order of their declaration and destroyed in reverse.
  DialogRecord record{&state};
  DialogTemplateWriter writer;

  DialogRun() { RegisterScriptLibraries(state); }

  // Evaluates text in the local space, which outlives the call, so variables that one call sets
  // are there for the next. A caller that passes no error pointer does not learn of a failed
  // evaluation.
  GameValue Run(const std::string &text, int *error = nullptr)
  {
    state.BeginContext(&space);
    GameValue result = state.EvaluateText(text.c_str());
    // Has to come before EndContext, since the error is kept in the context that EndContext
    // closes.
    if (error) *error = state.GetContext()->_error;
    state.EndContext();
    return result;
  }
  /// Builds the template of a description given as script text; the error text or "".
  std::string Build(const std::string &desc)
  {
    state.BeginContext(&space);
    GameValue value = state.EvaluateText(desc.c_str());
    // Built while the context is still open, because controls take their first text from script
    // variables: after "_v = 12" a text line bound to "_v" must show 12, and _v lives in this
    // context's space.
    const char *error = BuildDialogTemplate(state, value.GetArray(), record, writer);
    state.EndContext();
    // A null pointer from the builder means success and becomes "", so tests can compare the
    // result with a plain string.
    return error ? error : "";
  }
};

// The style bits shared by the expected dialogs and, below, by their items. The cases add with |
// only what an item's kind or an option contributes.
constexpr uint32_t Dialog = 0x10C80854;
constexpr uint32_t Child = 0x50000000;

TEST(DialogTemplate, GoldenBytes)
{
  struct Case
  {
    const char *why;
    const char *desc;
    Bytes expected;
  };
  // Positions follow from a margin of 5 and a padding of 1 on each side of an item. In the button
  // case A starts at 6 and B at 6 + 40 + 2 = 48; C would start at 90 and end at 130, beyond the
  // width of 100, so it goes to x 6 and y 6 + 14 + 2 = 22. The extra 0x30000 in a button's style
  // marks the first of a group. IDs count up from 1000 for controls without a fixed one, and plain
  // labels get 0xFFFF.
  const Case cases[] = {
    {"one label: header padded to 4, item at (5 + hpad, 5 + vpad), ID 0xFFFF",
     R"([100, 50, "Hi", ["label", 40, 10, "Hi", 1]])",
     Bytes().Header(Dialog, 1, 100, 50, "Hi").Item(Child | 0x20000, 6, 6, 40, 10, 0xFFFF, 0x82, "Hi")},
    {"three buttons 40 wide in a 100-wide dialog: the third wraps; one tab stop for the run",
     R"([100, 60, "B", ["button", 40, 14, "A"], ["button", 40, 14, "B"], ["button", 40, 14, "C"]])",
     Bytes().Header(Dialog, 3, 100, 60, "B")
       .Item(Child | 0x32F00, 6, 6, 40, 14, 1000, 0x80, "A")
       .Item(Child | 0x2F00, 48, 6, 40, 14, 1001, 0x80, "B")
       .Item(Child | 0x2F00, 6, 22, 40, 14, 1002, 0x80, "C")},
    {"a group separator starts a new group; ok and cancel have their fixed IDs",
     R"([200, 60, "G", ["ok-button", 40, 14], ["group-separator"], ["cancel-button", 40, 14]])",
     Bytes().Header(Dialog, 2, 200, 60, "G")
       .Item(Child | 0x32F01, 6, 6, 40, 14, 1, 0x80, "OK")
       .Item(Child | 0x32F00, 48, 6, 40, 14, 2, 0x80, "Cancel")},
    {"edit flags 36 (read-only, horizontal scroll), the text from the variable; padding 0 2",
     R"(_v = 12; [120, 40, "E", ["padding", 0, 2], ["textline", 60, 12, "_v", 36]])",
     Bytes().Header(Dialog, 1, 120, 40, "E").Item(0x50930980, 5, 7, 60, 12, 1000, 0x81, "12")},
    {"a combo box 100 high takes 13 units of its line; a named class; the minimize box",
     R"([150, 80, "C", ["minimize-button"], ["select", 40, 100, "_s", ["a"]], ["break"],
         ["htrackbar", 50, 12, "_t", 0, 10, 2, 10]])",
     Bytes().Header(Dialog | 0x20000, 2, 150, 80, "C")
       .Item(Child | 0xA30403, 6, 6, 40, 100, 1000, 0x85, "")
       .Item(Child | 0x20000, 6, 19, 50, 12, 1001, 0, "", "msctls_trackbar32")},
    {"a sub-frame: items flow inside it, then resume right of it with the old line height",
     R"([100, 100, "S", ["begin-subframe", 80, 40, "Box"], ["label", 20, 10, "x", 1], ["end-subframe"],
         ["label", 20, 10, "y", 1]])",
     Bytes().Header(Dialog, 3, 100, 100, "S")
       .Item(Child | 0x20107, 6, 6, 80, 40, 0xFFFF, 0x80, "Box")
       .Item(Child | 0x20000, 9, 17, 20, 10, 0xFFFF, 0x82, "x")
       .Item(Child | 0x20000, 6, 48, 20, 10, 0xFFFF, 0x82, "y")},
    {"a block: the next line begins at its left edge; move-rel; progress flags 3",
     R"([200, 100, "K", ["move-rel", 10, 0], ["begin-block"], ["label", 30, 10, "a", 2], ["break"],
         ["progressbar", 30, 8, "_p", 3], ["end-block"], ["break"], ["label", 30, 10, "b", 3]])",
     Bytes().Header(Dialog, 3, 200, 100, "K")
       .Item(Child | 0x20001, 16, 6, 30, 10, 0xFFFF, 0x82, "a")
       .Item(Child | 0x5, 16, 18, 30, 8, 1000, 0, "", "msctls_progress32")
       .Item(Child | 0x20002, 6, 28, 30, 10, 0xFFFF, 0x82, "b")},
    {"items too short or unknown are skipped; a width of 1.5 rounds to 2",
     R"([1.5, 30, "", ["label", 40, 10, "no code"], ["check-box", 1, 2, 3], ["whatever"], ["onclick"]])",
     Bytes().Header(Dialog, 0, 2, 30, "")},
  };
  for (const Case &c : cases)
  {
    // A new run for each case keeps variables, events and control IDs of one description out of
    // the next.
    DialogRun run;
    EXPECT_EQ(run.Build(c.desc), "") << c.why;
    EXPECT_EQ(run.writer.Bytes(), c.expected.bytes) << c.why;
  }
}

// Each description breaks one rule, and the text must match exactly.
TEST(DialogTemplate, DescriptionErrorsByText)
{
  struct Case
  {
    const char *desc;
    const char *error;
  };
  // A size of 0.5 is refused like 0.4, while 1.5 gives 2 in the golden bytes: halves round to the
  // even number, here 0. Events count as repeated when both the control and the kind agree.
  // "onexitdlg" belongs to the whole dialog, so the text line between the two does not make them
  // different.
  const Case cases[] = {
    {"[100, 50]", "Invalid parameter count"},
    {R"([0.4, 50, ""])", "Invalid dialog dimensions"},
    {R"([0.5, 50, ""])", "Invalid dialog dimensions"},
    {R"([50, -3, ""])", "Invalid dialog dimensions"},
    {R"([50, 50, "", 5])", "Invalid dialog item descriptor"},
    {R"([50, 50, "", ["label", 1, 1, "a", 0], "x"])", "Invalid dialog item descriptor"},
    {R"([50, 50, "", ["onfoo", "a"]])", "Unknown dialog event"},
    {R"([50, 50, "", ["on", "a"]])", "Unknown dialog event"},
    {R"([50, 50, "", ["button", 9, 9, "b"], ["onclick", "a"], ["onclick", "b"]])", "One event defined twice."},
    {R"([50, 50, "", ["init", "a"], ["init", "b"]])", "One event defined twice."},
    {R"([50, 50, "", ["onexitdlg", "a"], ["textline", 9, 9, "_t", 0], ["onexitdlg", "b"]])",
     "One event defined twice."},
  };
  for (const Case &c : cases)
  {
    DialogRun run;
    EXPECT_EQ(run.Build(c.desc), c.error) << c.desc;
  }
  // The command reports FOREIGN and gives the empty value, without a window.
  DialogRun run;
  int error = 0;
  // Goes through the script command instead of the builder, to show how a builder error reaches a
  // script. The bad event stops the command before any window is needed, so this also holds on
  // Windows.
  GameValue result = run.Run(R"(dialogBox [50, 50, "", ["onfoo", "a"]])", &error);
  EXPECT_EQ(error, EvalForeign);
  EXPECT_EQ(result.GetData(), nullptr);
}

TEST(DialogTemplate, TooManyItemsAreRefusedBeforeTheir16BitFieldsOverflow)
{
  DialogRun run;
  GameArrayType desc = run.Run(R"([50, 50, ""])").GetArray();
  GameValue item = run.Run(R"(["dynlabel", 1, 1, "_x", 0])");
  // The range holds Max - First + 1 IDs and the loop adds one item more, so exactly the last one
  // finds no ID. A "dynlabel" is used because it is bound to a variable and so takes an ID, which
  // a plain label does not.
  for (int i = 0; i < DialogLimits::MaxControlId - DialogLimits::FirstControlId + 2; i++) desc.Add(item);
  EXPECT_STREQ(BuildDialogTemplate(run.state, desc, run.record, run.writer), "Too many dialog items");
  // The controls accepted before the refusal remain in the record; the one too many is not
  // entered.
  EXPECT_EQ(run.record._controls.Count(), DialogLimits::MaxControlId - DialogLimits::FirstControlId + 1);
}

TEST(DialogTemplate, EndBlockWithoutBeginReportsAndKeepsTheLayout)
{
  DialogRun run;
  // Must exist before Build, as it collects the messages reported during it.
  MessageCapture messages;
  // The stray closing items are reported as messages but do not stop the description, so the error
  // text stays empty.
  ASSERT_EQ(run.Build(R"([100, 50, "", ["end-block"], ["end-subframe"], ["label", 20, 10, "a", 1]])"), "");
  ASSERT_EQ(messages.lines.size(), 2u);
  EXPECT_EQ(messages.lines[0].text, "Es/Containers/Array.hpp(844) : Array index out of range");
  // end-subframe moved to (-1, -1) outside any frame: the label sits at (0, 0).
  Bytes expected;
  // The padding of 1 is added to the position (-1, -1), which gives (0, 0).
  expected.Header(Dialog, 1, 100, 50, "").Item(Child | 0x20000, 0, 0, 20, 10, 0xFFFF, 0x82, "a");
  EXPECT_EQ(run.writer.Bytes(), expected.bytes);
}

TEST(DialogTemplate, TheRecordGetsBoundControlsAndEvents)
{
  DialogRun run;
  ASSERT_EQ(run.Build(R"([300, 100, "", ["onenter", "e0"], ["textline", 40, 10, "_t", 0], ["ok-button", 40, 14],
      ["onclick", "e1"], ["button", 40, 14, "Go"], ["button", 40, 14, "Go", "go"], ["browse-button", 20, 10, "*.txt"],
      ["radio-button", 40, 10, "R", "_r", 2], ["label", 40, 10, "l", 0], ["onexitdlg", "e2"], ["init", "e3"]])"),
            "");
  struct Control
  {
    int id;
    const char *name;
    const char *keyword;
  };
  // The OK button and the label are missing here: neither takes an ID from the sequence, so the
  // numbers run on without gaps. A button is entered as "#" with its name, or with its caption
  // when it has none: "#go" and "#Go".
  const Control controls[] = {{1000, "_t", "textline"}, {1001, "#Go", "button"}, {1002, "#go", "button"},
                              {1003, "#browse", "browse-button"}, {1004, "_r", "radio-button"}};
  ASSERT_EQ(run.record._controls.Count(), int(std::size(controls)));
  for (const Control &c : controls)
  {
    const DialogControl *found = run.record.FindControl(c.id);
    ASSERT_NE(found, nullptr) << c.id;
    EXPECT_STREQ(found->_name, c.name);
    EXPECT_STREQ(found->Keyword(), c.keyword);
  }
  struct Event
  {
    int id, code;
    const char *code_text;
  };
  // "onenter" before any control belongs to 999; "onclick" after the OK button to the text line.
  const Event events[] = {{999, DialogOnEnter, "e0"}, {1000, DialogOnClick, "e1"}, {-1, DialogOnExitDlg, "e2"},
                          {-1, DialogInit, "e3"}};
  ASSERT_EQ(run.record._events.Count(), int(std::size(events)));
  for (const Event &e : events)
  {
    const DialogEvent *found = run.record.FindEvent(e.id, e.code);
    ASSERT_NE(found, nullptr) << e.code_text;
    EXPECT_STREQ(found->_value.GetString(), e.code_text);
  }
}

// The variable's present value decides the kind of the result: over a number the text is read as a
// number where it starts with one, over a text or nil it stays text.
TEST(DialogValues, TextsBecomeValues)
{
  struct Case
  {
    const char *text;
    const char *current; ///< script text of the variable's value now
    bool expression;     ///< the control allows "#" expressions
    const char *expected;
  };
  // A comma serves as the decimal point, and reading stops at the first character that does not
  // fit: " -4e2xyz" gives -400. A marked "#" expression is evaluated even over a text variable.
  const Case cases[] = {
    {"#2*3", "3", true, "6"},
    {"#2*3", "\"\"", true, "6"},
    {"#2*3", "3", false, "\"#2*3\""},     // not marked: stays text
    {"#2*3", "\"\"", false, "\"#2*3\""},
    {"1,5", "3", false, "1.5"},
    {"abc", "3", false, "\"abc\""},
    {"12", "\"x\"", false, "\"12\""},     // a text variable keeps getting text
    {"12", "nil", false, "\"12\""},
    {" -4e2xyz", "0", false, "-400"},
    {"", "0", false, "\"\""},
    {"inf", "0", false, "\"inf\""},       // no word numbers
    {"0x10", "0", false, "0"},            // no hexadecimal numbers: the 0 is read
  };
  for (const Case &c : cases)
  {
    DialogRun run;
    GameValue current = run.Run(c.current);
    GameValue value = DialogValues::ReadTextValue(run.state, c.text, current, c.expression);
    // GetText puts string values in quotes, which tells the number 12 from the text "12".
    EXPECT_STREQ(value.GetText(), c.expected) << c.text << " over " << c.current;
  }
}

TEST(DialogValues, TrackbarArithmeticNeverDividesByZero)
{
  DialogRun run;
  auto bar = [&](const char *item) { return DialogValues::Trackbar(run.Run(item).GetArray()); };
  // The last four entries are the minimum, the maximum, the number of ticks and the number of
  // steps. Tick k lies at k * 100 / (5 - 1), the value 15 at (15 - 10) / 10 * 100 = 50, and
  // position 30 stands for 10 + 30 * 10 / 100 = 13.
  DialogValues::Trackbar five = bar(R"(["htrackbar", 1, 1, "_v", 10, 20, 5, 100])");
  std::vector<int> ticks;
  for (int k = 0; k < five.ticks; k++) ticks.push_back(five.Tick(k));
  EXPECT_EQ(ticks, (std::vector<int>{0, 25, 50, 75, 100}));
  EXPECT_EQ(five.Position(15), 50);
  EXPECT_FLOAT_EQ(five.Value(30), 13);

  // A single tick would make the divisor ticks - 1 zero.
  DialogValues::Trackbar one = bar(R"(["htrackbar", 1, 1, "_v", 0, 10, 1, 100])");
  EXPECT_EQ(one.Tick(0), 0);
  // With equal ends the range to divide by is zero, and every value has to land on position 0.
  DialogValues::Trackbar flat = bar(R"(["htrackbar", 1, 1, "_v", 5, 5, 3, 10])");
  EXPECT_EQ(flat.Position(7), 0);
  // Without steps a position cannot be scaled back to a value, so the minimum is the answer.
  DialogValues::Trackbar noSteps = bar(R"(["htrackbar", 1, 1, "_v", 5, 9, 3, 0])");
  EXPECT_FLOAT_EQ(noSteps.Value(4), 5);
  EXPECT_EQ(noSteps.Tick(2), 0);
  // 1e30 / 1e-30 is about 1e60, beyond what a float can hold.
  DialogValues::Trackbar huge = bar(R"(["htrackbar", 1, 1, "_v", 0, 1e-30, 3, 100])");
  EXPECT_EQ(huge.Position(1e30f), 0); // not finite: no undefined conversion
}

TEST(DialogValues, ColumnWidths)
{
  DialogRun run;
  GameValue item = run.Run(R"(["mclist", 1, 1, "_v", ["a", "b", "c", "d", "e", "f"], [0.5, 1.99, 2, -1, 300.4]])");
  const GameArrayType &desc = item.GetArray();
  // Entries below 2 are shares of the client width of 200: 0.5 gives 100 and 1.99 gives 398. From
  // 2 on they are widths in themselves, with the fraction dropped from 300.4. A negative entry
  // gives 0.
  const int expected[] = {100, 398, 2, 0, 300, 0}; // the sixth column has no width entry
  for (int i = 0; i < 6; i++) EXPECT_EQ(DialogValues::ColumnWidth(desc, i, 6, 200), expected[i]) << i;
  // Without the list of widths the columns share the client width.
  GameValue bare = run.Run(R"(["mclist", 1, 1, "_v", ["a", "b", "c"]])");
  EXPECT_EQ(DialogValues::ColumnWidth(bare.GetArray(), 2, 3, 300), 100);

  RString shown;
  // A leading "=" selects alignment 1 and is cut from the title; other titles pass through
  // unchanged with alignment 0.
  EXPECT_EQ(DialogValues::ColumnAlignment("=Mid", shown), 1);
  EXPECT_STREQ(shown, "Mid");
  EXPECT_EQ(DialogValues::ColumnAlignment("Plain", shown), 0);
  EXPECT_STREQ(shown, "Plain");
  // Starts as false so that the check below proves that the call set it; the style bits come back
  // as the return value.
  bool single = false;
  EXPECT_EQ(DialogValues::ListViewExStyle(run.Run(R"(["mclist", 1, 1, "_v", [], [], "gs12"])").GetArray(), single),
            0x4020u | 0x1 | 0x40 | 0x80);
  EXPECT_TRUE(single);
}

TEST(DialogValues, StylesNamesHandlesAndDelays)
{
  // Indexed by the label's code. Codes 4 to 6 repeat 1 to 3 with 0x200 added, and a code outside
  // the table, such as -1, gives no bits.
  const uint32_t labels[8] = {0x200, 0x000, 0x001, 0x002, 0x200, 0x201, 0x202, 0x000};
  for (int code = 0; code < 8; code++) EXPECT_EQ(DialogValues::LabelStyle(code), labels[code]) << code;
  EXPECT_EQ(DialogValues::LabelStyle(-1), 0x000u);
  EXPECT_EQ(DialogValues::EditFlagStyle(2 | 8 | 16 | 64 | 128), 0x1u | 0x20 | 0x2000);

  EXPECT_STREQ(DialogValues::TimerName(1000), "Timer000003E8");
  EXPECT_STREQ(DialogValues::TimerName(0x7FFFFFFF), "Timer7FFFFFFF");
  struct Name
  {
    const char *text;
    bool ok;
    int id;
  };
  // Names are written with eight upper-case digits but read more freely: fewer digits and
  // lower-case ones are accepted. The word "Timer" must match in case, and at least one
  // hexadecimal digit has to follow.
  const Name names[] = {{"Timer000003E8", true, 1000}, {"Timer3e8", true, 1000}, {"timer000003E8", false, 0},
                        {"Timer", false, 0}, {"TimerXYZ", false, 0}, {"", false, 0}};
  for (const Name &n : names)
  {
    int id = 0;
    EXPECT_EQ(DialogValues::ParseTimerName(n.text, id), n.ok) << n.text;
    // The number is compared only for accepted names; what a refused name leaves in id is not
    // fixed here.
    if (n.ok)
    {
      EXPECT_EQ(id, n.id) << n.text;
    }
  }
  EXPECT_STREQ(DialogValues::HandleText(0x1a2b), "1a2b");
  EXPECT_EQ(DialogValues::ParseHandleText("1a2b"), 0x1a2bu);
  // Text that is no hexadecimal number gives 0, the same as a null handle.
  EXPECT_EQ(DialogValues::ParseHandleText("zz"), 0u);

  // Seconds become milliseconds, limited to 0 and MaxDelayMs. The limit has to act before the
  // conversion to int, which is undefined for NaN and for values out of range.
  EXPECT_EQ(DialogValues::DelayMilliseconds(1.5f), 1500);
  EXPECT_EQ(DialogValues::DelayMilliseconds(-1), 0);
  EXPECT_EQ(DialogValues::DelayMilliseconds(-1e30f), 0);
  EXPECT_EQ(DialogValues::DelayMilliseconds(std::nanf("")), 0);
  EXPECT_EQ(DialogValues::DelayMilliseconds(1e30f), DialogLimits::MaxDelayMs);
}

#ifndef _WIN32
// Both boxes answer 2, the ID that the cancel button has in the templates. The "init" code is not
// run, or its "dlgClose 7" would have had a chance to change the answer.
TEST(DialogCommands, WithoutWindowsDialogsAreReportedAndAnswerAsCancelled)
{
  DialogRun run;
  MessageCapture messages;
  EXPECT_STREQ(run.Run(R"(dialogBox [100, 50, "Hello", ["ok-button", 40, 14], ["init", "dlgClose 7"]])").GetText(), "2");
  EXPECT_STREQ(run.Run(R"(messageBox ["Done", 0])").GetText(), "2");
  EXPECT_STREQ(run.Run("showConsole true").GetText(), "false");
  // Three commands but two messages: showConsole only answers false and reports nothing.
  ASSERT_EQ(messages.lines.size(), 2u);
  EXPECT_EQ(messages.lines[0].text, "No windows here: the dialog \"Hello\" is not shown");
  EXPECT_EQ(messages.lines[1].text, "No windows here: the message \"Done\" is not shown");
}
#endif

} // namespace
