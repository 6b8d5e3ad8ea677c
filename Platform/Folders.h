// The user's base folders as the XDG base-directory convention names them.
// A variable that is unset, empty or not an absolute path is ignored, as the
// convention says; the fall-backs lie below HOME. No folder is made here, and
// no returned folder ends with "/" (unless it is "/" itself).
#pragma once

#include <string>

namespace ZEK::Platform {

// $XDG_CONFIG_HOME, else $HOME/.config; empty when neither is usable.
std::string GetConfigHome();

// $XDG_DOCUMENTS_DIR, else $HOME/Documents; empty when neither is usable.
std::string GetDocumentsFolder();

// The skin source base folder the person set: $ZEK_SKIN_SOURCE_FOLDER as
// given (a relative path stays relative to the working folder); empty when
// unset.
std::string GetSkinSourceFolderSetting();

} // namespace ZEK::Platform
