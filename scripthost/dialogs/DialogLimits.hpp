#pragma once
// The fixed numbers of the scripted dialogs, in one place.

#include <cstdint>

namespace DialogLimits
{
/// The first control ID handed out by a description; IDs below it close the dialog.
constexpr int FirstControlId = 1000;
/// The first script timer ID; the counter wraps back to it after INT32_MAX.
constexpr int FirstTimerId = 1000;
/// The stop level that asks nothing to end.
constexpr int32_t NoStop = 0x7FFFFFFF;
/// The focused ID before any control got the focus: no control has it.
constexpr int NoFocus = -2;
/// Minimum degree of the control, event and timer tables.
constexpr int TableDegree = 40;
/// Characters a "textarea" takes at most.
constexpr int TextAreaLimit = 0x2000000;
/// Window texts up to this size are read into a buffer on the stack.
constexpr int StackTextSize = 65536;
/// The path buffer of the file and folder choosers.
constexpr int BrowseBufferSize = 65536;
/// Window class names are read up to this many characters.
constexpr int ClassNameSize = 256;
/// The deferred change event of a list view runs this long after the last change.
constexpr int DeferredChangeMs = 1;
/// Timer IDs of deferred change events are the list view's control ID with this bit
/// set, so that they never meet the script timers (positive 32-bit IDs) on one window.
constexpr uint32_t DeferredTimerFlag = 0x80000000u;
/// The private message that asks an owner window whether it is a script dialog.
constexpr unsigned UnlockParentMessage = 0xA359;
/// The longest sleep of "delay", in milliseconds (just under 25 days).
constexpr int64_t MaxDelayMs = 0x7FFFFFFE;
/// What "dialogBox" and "messageBox" give where no window can be shown: the ID of
/// the cancel button.
constexpr int CancelId = 2;
/// Edit flag of "textline" and "textarea": a text beginning with "#" is an expression.
/// Without it the text is never evaluated.
constexpr int EditFlagExpression = 64;
/// The template counts its items and writes control IDs in 16 bits (0xFFFF is the ID
/// of labels): a description that needs more is refused.
constexpr int MaxItems = 0xFFFF;
constexpr int MaxControlId = 0xFFFE;
} // namespace DialogLimits
