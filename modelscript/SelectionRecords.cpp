// The records of the command group "KvScriptLib::Selection", in registration order.
// "as" has priority 5, the set operations 9, the others 4. weight (Selection, SCALAR)
// comes before weight (SCALAR, SCALAR), whose own 5 is therefore not used: both bind at
// 4. This group's transform comes before the Matrix group's, so "transform" binds at 4.

#include "modelscript/SelectionLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modelscript/ModelValues.hpp"
#include "scripthost/matrix/GdMatrix.hpp"

namespace
{
using namespace SelectionHandlers;

// This text and the default priority below go into the Records builder, and each entry of both
// tables is made through that builder. A record moved to another library's tables therefore takes
// on that library's category and default priority unless it names its own number.
const char Category[] = "KvScriptLib::Selection";
// Binary entries that pass no number of their own bind at this value, for example "save",
// "loadSelection" and "selectFace". Raising it to 5 would put "save" level with "as", and the
// documented form _object save _sel as "my selection" depends on the two being different.
constexpr int Priority = 4;
// One step above the default, so that "as" takes its operands before "save" does. In _object save
// _sel as "door" the part _sel as "door" is evaluated first and gives a named selection, and
// "save" then receives that as its right operand. With equal or lower priority "save" would get
// _sel without the new name.
constexpr int NamePriority = 5;
// The four operators +=, -=, |= and &= pass this value, which lies above both "as" and "save". So
// _object save _a += _b as "both" groups as _object save ((_a += _b) as "both"): the sets are
// joined, the result is named, and the named result is stored.
constexpr int SetPriority = 9;
// Being constexpr, the builder can be used in the constant initialiser of SelectionLibrary. In
// each entry the handler's wrapper has to fit the type of the left or only operand: OnSelection
// and OnSelections stand with GameSelection, OnLevel with GameObjectData and OnFaceLevel with
// GameFaceT. The handlers then receive a Selection or ObjectData reference beside the script
// value, as NewSelection and Copy do. A wrapper that does not match the declared operand type
// would read the value as something it is not.
constexpr CommandRecordBuilder Records(Category, Priority);

// This is help text only; the behaviour lives in the Save handler. The rule that a selection must
// have a name is kept there by an evaluation error on an empty name. The three special names are
// matched there against CurrentSelectionName, HiddenSelectionName and LockedSelectionName, so a
// change to those constants needs a change here and in LoadDescription too. The match is exact in
// case.
const char SaveDescription[] =
  "Saves selection. Selection must have name. If selection with name exists, it is replaced.There are three "
  "special selections named: _current, _hidden, _locked. Use this names to save as current selection, current "
  "hidden selection, or current locked selection.";
// The nil of this text is the empty GameValue that LoadSelection returns when neither a special
// name nor a named selection matches. A special name cannot give nil, because it refers to a
// selection the level holds at all times. The value handed out is a copy, so editing it does not
// touch the level until it is saved again.
const char LoadDescription[] =
  "Loads selection from object with name. If selection doesn't exists, returns nil.There are three special "
  "selections named: _current, _hidden, _locked. Use this names to select current selection, current hidden "
  "selection, or current locked selection.";
// By this text, a point with weight 0.25 in 'a' and 0.5 in 'b' gets 0.5 from |= (the maximum) and
// 0.75 from += (the sum). Where one of the two weights is 0 both rules give the other weight, so
// the operators differ just for points that both selections hold. The wording has to follow the
// Union and Add handlers if either changes.
const char UnionDescription[] =
  "Create union of selection 'a' and selection 'b'. Result is stored into selection 'a'. There is little "
  "difference between |= and +=. |= takes maximum from two weights, += takes suma of two weights.";

// clang-format off
const BinaryOperatorRecord BinaryRecords[] = {
  Records.Binary(GameSelection, "as", NamePriority, OnSelection<As>, GameSelection, GameString, "sel", "name",
                 "Returns selection with name", "_object save _sel as \"my selection\";"),
  Records.Binary(GameSelection, "save", OnLevel<Save, GivesRight>, GameObjectData, GameSelection, "object", "selection",
                 SaveDescription, "_object save _sel as \"my selection\";"),
  Records.Binary(GameSelection, "loadSelection", OnLevel<LoadSelection>, GameObjectData, GameString, "object", "name",
                 LoadDescription, "_sel=_object loadSelection \"Component01\";"),
  Records.Binary(GameBool, "isFaceSelected", OnSelection<IsFaceSelected>, GameSelection, GameScalar, "sel", "index",
                 "Returns true, if face is selected. If index is out of range, reports error"),
  Records.Binary(GameBool, "isPointSelected", OnSelection<IsPointSelected>, GameSelection, GameScalar, "sel", "index",
                 "Returns true, if point is selected. If index is out of range, reports error. Points with weight>0 "
                 "are selected"),
  Records.Binary(GameScalar, "weight", OnSelection<Weight>, GameSelection, GameScalar, "sel", "index",
                 "Returns weight of point. If index is out of range, reports error"),
  Records.Binary(GameSelection, "selectFace", OnSelection<SelectFace>, GameSelection, GameScalar, "sel", "index",
                 "Selects face", "_sel selectFace _index"),
  Records.Binary(GameSelection, "unselectFace", OnSelection<UnselectFace>, GameSelection, GameScalar, "sel", "index",
                 "Unselects face", "_sel unselectFace _index"),
  Records.Binary(GameSelection, "unselectPoint", OnSelection<UnselectPoint>, GameSelection, GameScalar, "sel", "index",
                 "Unselects point", "_sel unselectPoint _index"),
  Records.Binary(GameSelection, "selectPoint", OnSelection<SelectPoint>, GameSelection, GameScalar, "sel", "index",
                 "Selects point", "_sel selectPoint _index"),
  Records.Binary(GameSelection, "selectPoint", OnSelection<SelectPoint>, GameSelection, GameArray, "sel",
                 "index weight value", "Select point and sets point's weight", "_sel selectPoint _index weight _value"),
  Records.Binary(GameArray, "weight", NamePriority, WeightPair, GameScalar, GameScalar, "index", "weight",
                 "See select point"),
  Records.Binary(GameSelection, "+=", SetPriority, OnSelections<Add>, GameSelection, GameSelection, "a", "b",
                 "Adds b to a. Selection 'a' is changed"),
  Records.Binary(GameSelection, "-=", SetPriority, OnSelections<Subtract>, GameSelection, GameSelection, "a", "b",
                 "Removes b from a. Selection 'a' is changed"),
  Records.Binary(GameSelection, "|=", SetPriority, OnSelections<Union>, GameSelection, GameSelection, "a", "b",
                 UnionDescription),
  Records.Binary(GameSelection, "&=", SetPriority, OnSelections<Intersect>, GameSelection, GameSelection, "a", "b",
                 "Create intersection of selection 'a' and selection 'b'. Result is stored into selection 'a'."),
  Records.Binary(GameSelection, "setPointsWeights", OnSelection<SetPointsWeights>, GameSelection, GameArray, "sel",
                 "weights", "Copies weights in array into selection from index 0"),
  Records.Binary(GameSelection, "selectPoints", OnSelection<SelectPoints>, GameSelection, GameArray, "sel", "indices",
                 "Select points specified by indices in array"),
  Records.Binary(GameSelection, "selectFaces", OnSelection<SelectFaces>, GameSelection, GameArray, "sel", "indices",
                 "Select faces specified by indices in array"),
  Records.Binary(GameBool, "checkSelectionName", OnLevel<CheckSelectionName, GivesFalse>, GameObjectData, GameString,
                 "object", "name",
                 "Checks that selection 'name' exists in 'object'",
                 "_result=_object checkSelectionName \"machine gun\";"),
  Records.Binary(GameBool, "deleteSelection", OnLevel<DeleteSelection, GivesFalse>, GameObjectData, GameString,
                 "object", "name",
                 "Deletes selection with name in object. It does'n affect selections in variables",
                 "_result=_object deleteSelection \"machine gun\";"),
  Records.Binary(GameSelection, "transform", OnSelection<Transform>, GameSelection, GameMatrix, "sel", "mx",
                 "Transforms selection by matrix", "_selection transform _matrix;"),
  Records.Binary(GameSelection, "transformFrame", OnSelection<TransformFrame>, GameSelection, GameArray, "sel",
                 "[frame,mx]",
                 "Transforms selection by matrix. Transform is applied to the specified. frame is Number, mx is Matrix",
                 "_selection transformFrame [2,_matrix];"),
  Records.Binary(GameSelection, "mergePoints", OnSelection<MergePoints>, GameSelection, GameScalar, "sel", "distance",
                 "Merges points in selection. Parameter distance specified distance between points to merge. Specify "
                 "some BIG value to merge all points in selection into one",
                 "_selection mergePoints 0.0001;"),
};

// Unary entries pass no priority. "copy" and "+" share the Copy handler, so a change to it shows
// in both commands. The first argument is the result type and the fourth the operand type:
// "ownerOf" turns a selection into object data, while "getProxyMatrix" turns a face into a matrix.
// The closing example may be left out, as "centerOf" and the two counting commands do.
const UnaryFunctionRecord UnaryRecords[] = {
  Records.Unary(GameSelection, "newSelection", OnLevel<NewSelection>, GameObjectData, "object",
                "Creates selection at object", "_newsel=newSelection _object"),
  Records.Unary(GameSelection, "copy", OnSelection<Copy>, GameSelection, "sel", "Creates copy of selection",
                "_newsel=copy _sel"),
  Records.Unary(GameSelection, "+", OnSelection<Copy>, GameSelection, "sel", "Same as copy", "_newsel= +_sel"),
  Records.Unary(GameString, "nameOf", OnSelection<NameOf>, GameSelection, "sel", "Returns name of selection.",
                "_name=nameof _sel"),
  Records.Unary(GameSelection, "selectAll", OnSelection<SelectAll>, GameSelection, "sel",
                "Select everything in selection.", "selectAll _sel"),
  Records.Unary(GameSelection, "unselectAll", OnSelection<UnselectAll>, GameSelection, "sel",
                "Unselect all in selection.", "unselectAll _sel"),
  Records.Unary(GameSelection, "selectPointsFromFaces", OnSelection<SelectPointsFromFaces>, GameSelection, "sel",
                "Select points from selected faces.", "selectPointFromFaces _sel"),
  Records.Unary(GameSelection, "selectFacesFromPoints", OnSelection<SelectFacesFromPoints>, GameSelection, "sel",
                "Select faces whose points are all selected.", "selectFacesFromPoints _sel"),
  Records.Unary(GameArray, "getPointWeights", OnSelection<GetPointWeights>, GameSelection, "sel",
                "Creates array with contain weight for each point by index. NOTE: not all values may be assigned to "
                "valid points. If index is unused, weight is set to zero",
                "_weights=getPointWeights _sel"),
  Records.Unary(GameArray, "getSelectedFaces", OnSelection<GetSelectedFaces>, GameSelection, "sel",
                "Creates array with contain indicies with selected faces", "_arr=getSelectedFaces _sel"),
  Records.Unary(GameArray, "getSelectedPoints", OnSelection<GetSelectedPoints>, GameSelection, "sel",
                "Creates array with contain indicies with selected points", "_arr=getSelectedPoints _sel"),
  Records.Unary(GameSelection, "deleteSelected", OnSelection<DeleteSelected>, GameSelection, "sel",
                "Deletes points and faces on source model",
                "deleteSelected _sel"),
  Records.Unary(GameArray, "getSelections", OnLevel<GetSelections>, GameObjectData, "object",
                "Returns array of selections exists in object'", "{echo _x} forEach getSelections _object;"),
  Records.Unary(GameArray, "centerOf", OnSelection<CenterOf>, GameSelection, "sel", "Calculates center of selection"),
  Records.Unary(GameScalar, "countFaces", OnSelection<CountFaces>, GameSelection, "sel",
                "Returns count of selected faces"),
  Records.Unary(GameScalar, "countPoints", OnSelection<CountPoints>, GameSelection, "sel",
                "Returns count of selected points"),
  Records.Unary(GameFaceT, "getProxyFace", OnSelection<GetProxyFace>, GameSelection, "selection",
                "Finds proxy face of proxy selection"),
  Records.Unary(GameMatrix, "getProxyMatrix", OnFaceLevel<GetProxyMatrix>, GameFaceT, "face",
                "Calculates proxy transformation"),
  Records.Unary(GameObjectData, "ownerOf", OnSelection<OwnerOf>, GameSelection, "sel",
                "Returns object that owns (created) this selection"),
};
// clang-format on

const GameTypeType *const Types[] = {&GTypeSelection};
} // namespace

// constinit makes the compiler reject any initialiser that would have to run at start-up, so the
// library can be read from other static initialisers whatever their order. The definition stands
// outside the unnamed namespace, and as a const object it is visible to other sources only through
// an extern declaration seen earlier, which the included header has to provide. The designated
// initialisers must keep the order in which CommandLibrary declares its members.
constinit const CommandLibrary SelectionLibrary{.name = "Selection",
                                                .records = Records,
                                                .types = Types,
                                                .binary = BinaryRecords,
                                                .unary = UnaryRecords};
