// "SSLogin" with the stand-in provider registered, through the interpreter: the project
// opens without any dialog (its name in double quotes), the pending comment goes with the
// first check-in only, a second login is refused, and the project closes before the
// program ends. One scenario per process: a login can happen only once.

#include "scripthost/ScriptLibraries.hpp"
#include "scripthost/scc/SourceSafeLibrary.hpp"
#include "windows/StandInRegistration.hpp"

#include "El/Evaluator/GameState.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(SourceSafeLogin, OpensWithoutDialogsAndHandsTheCommentOnce)
{
  RegisteredStandIn standIn;
  UnlGameState state;
  GameVarSpace space;
  RegisterScriptLibraries(state);
  char user[256];
  DWORD size = sizeof(user);
  ASSERT_TRUE(GetUserNameA(user, &size));

  state.BeginContext(&space);
  GameValue result = state.EvaluateText(
      R"([SSLogin ["db", "$/proj", "w"], SSComment "fix", SSCheckIn "a.txt", SSCheckIn ["b.txt", "c.txt"],
          SSLogin ["db2", "$/other", "w2", "someone"], SSIsActive, SSIsCanceled, SSGetProjectFolder])");
  state.EndContext();
  EXPECT_EQ(std::string(result.GetText().Data()), R"([true,true,true,true,false,true,false,"w"])");

  StandInControl *control = standIn.Control();
  ASSERT_NE(control, nullptr);
  CloseSourceControl();
  EXPECT_EQ(std::string(control->log), "Initialize caller\n"
                                       "OpenProject user=\"" + std::string(user) +
                                           "\" proj=\"\"$/proj\"\" local=\"w\" aux=\"db\" comment=\"\" flags=0\n"
                                           "Checkin n=1 \"a.txt\" comment=\"fix\" flags=0\n"
                                           "Checkin n=2 \"b.txt\" \"c.txt\" comment=\"\" flags=0\n"
                                           "CloseProject\n"
                                           "Uninitialize\n");
}

} // namespace
