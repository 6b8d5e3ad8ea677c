// The names of the installed fonts that LFont::IsFamilyInstalled looks names
// up in: read once from a source (the platform's list of font full names),
// with "Montserrat Regular" listed as "Montserrat", and compared ignoring case.
#pragma once

#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <functional>
#include <string>
#include <vector>

namespace ZEK {

class LInstalledFamilyList {
public:
    // The UTF-8 full names of the installed fonts.
    using Source = std::function<std::vector<std::string>()>;

    explicit LInstalledFamilyList(Source source);

    // Whether the name is in the list. An empty list is read from the source
    // first, so fonts installed after the first successful read are not seen.
    bool Contains(const WString& name);

    const StringArrayT<WChar, char>& GetNames() const { return mNames; }

private:
    Source mSource;
    StringArrayT<WChar, char> mNames;
};

} // namespace ZEK
