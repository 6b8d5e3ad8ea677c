#include "ZEKFramework/Renderer/InstalledFamilyList.h"

#include <new>
#include <utility>

namespace ZEK {

LInstalledFamilyList::LInstalledFamilyList(Source source) : mSource(std::move(source)) {}

bool LInstalledFamilyList::Contains(const WString& name)
{
    if (mNames.GetCount() == 0 && mSource) {
        for (const std::string& fullName : mSource()) {
            // The one face listed under its full name where its family name is wanted.
            const WString listed = fullName == "Montserrat Regular" ? WString(u"Montserrat") : FromUtf8(fullName);
            if (FAILED(mNames.Add(listed))) {
                throw std::bad_alloc();
            }
        }
    }
    return mNames.Find(name, false) >= 0;
}

} // namespace ZEK
