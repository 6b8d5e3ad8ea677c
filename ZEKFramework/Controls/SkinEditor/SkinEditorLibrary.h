// Registers the skin editor's dialogs and panels with a control factory under
// the skin class names the editor's own skin gives them.
#pragma once

#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

namespace ZEK {

class LControlFactory;

// Registers every class of the editor; the first failure is returned, else 0.
// A name registered before keeps its first class (the factory's rule).
ZEKRESULT RegisterSkinEditorLibrary(LControlFactory& factory);

// Registers every control class the factory's application description names,
// at any depth, that no library registered as a plain panel, so that the
// editor can show a description whose program's own classes it lacks (a name
// registered before keeps its class).
void RegisterStandInsForUnknownClasses(LControlFactory& factory);

// The skin class names RegisterSkinEditorLibrary registers, in table order.
WStringArray GetSkinEditorClassNames();

// Makes the start-up of every framework application of the process register
// the editor's classes after the framework's controls
// (LFrameworkApp::AddControlLibrary), so each can build the editor's windows,
// and makes the application open the application editor on
// "NID_OPEN_APP_EDITOR_REQ" and ask it to close before it exits.
// A program that links the editor calls it once before its application
// starts; calling it again changes nothing.
void InstallSkinEditorLibrary();

} // namespace ZEK
