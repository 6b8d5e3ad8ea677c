// The skin editor's dialogs and panels on the program's own X server, built
// from the generated editor skin and driven by real input.
#include "Support/Gui/Xvfb.h"

ZEK_GUI_TEST_XVFB_ENVIRONMENT();
