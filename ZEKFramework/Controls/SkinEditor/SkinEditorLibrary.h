// Registers the skin editor's dialogs and panels with a control factory under
// the skin class names the editor's own skin gives them.
#pragma once

#include "ZEKFramework/ObjectBase/Result.h"

namespace ZEK {

class LControlFactory;

// Registers every class of the editor; the first failure is returned, else 0.
// A name registered before keeps its first class (the factory's rule).
ZEKRESULT RegisterSkinEditorLibrary(LControlFactory& factory);

// Makes the start-up of every framework application of the process register
// the editor's classes after the framework's controls
// (LFrameworkApp::AddControlLibrary), so each can build the editor's windows.
// A program that links the editor calls it once before its application
// starts; calling it again changes nothing.
void InstallSkinEditorLibrary();

} // namespace ZEK
