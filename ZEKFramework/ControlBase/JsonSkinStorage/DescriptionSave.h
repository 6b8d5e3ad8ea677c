// Saving an application description into a skin folder: the JSON files (see
// JsonSkinWriter) and then the header "StringTables.h" in the GeneratedCode
// folder of the skin source tree, which declares one string-id constant for
// every id of every string table of the description.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <set>
#include <string>

namespace ZEK {

class LApplicationDescriptor;

// Writes the description with the JSON writer (collecting external controls)
// and then the string-id header. A negative result when the description could
// not be written (no header is written then); otherwise the header's result.
ZEKRESULT SaveApplicationDescription(const ConstRCPtr<LApplicationDescriptor>& application, const WString& folder,
                                     const WString& descriptionName);

// Writes GeneratedCode/StringTables.h when its content changes: 0 written, 1
// unchanged (the file is not touched), E_FAIL without a skin source folder, for
// an id outside [A-Za-z0-9_.-], or when the file cannot be written (noted for
// Platform::GetLastWriteFailure). A failure to make the folder is raised as
// std::filesystem::filesystem_error. Within a JsonSkinWriter::PlanScope a
// header that changes is listed, not written.
ZEKRESULT WriteStringTablesHeader(const ConstRCPtr<LApplicationDescriptor>& application);

// The header text for an id set (ordinal UTF-16 order): 0, or E_FAIL (text
// left empty) when an id holds a character outside [A-Za-z0-9_.-].
ZEKRESULT BuildStringTablesHeader(const std::set<WString>& ids, std::string& text);

} // namespace ZEK
