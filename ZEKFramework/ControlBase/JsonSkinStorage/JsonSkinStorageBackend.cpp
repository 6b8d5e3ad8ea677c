/*
 * Connects the storage object to the static JSON load and save entries: the folder set first is
 * passed to both, and a load also refreshes the kept control skins.
 */
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorageBackend.h"

#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/DescriptionSave.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"

namespace ZEK {

JsonSkinStorageBackend::JsonSkinStorageBackend() = default;

JsonSkinStorageBackend::~JsonSkinStorageBackend() = default;

void JsonSkinStorageBackend::SetFolder(const WString& folder)
{
    // A string without a text pointer gives an empty folder; WString is not built from null.
    const WChar* text = folder.GetString();
    mFolder = text ? WString(text) : WString();
}

ZEKRESULT JsonSkinStorageBackend::LoadApplication(ConstRCPtr<LApplicationDescriptor>& descriptor, const WString& name)
{
    JsonSkinStorage::ControlDictionary controls;
    const ZEKRESULT result = JsonSkinStorage::LoadApplicationFile(descriptor, controls, mFolder, name);
    // A failed load leaves the local dictionary empty, so the swap then clears the kept skins
    // instead of leaving those of an earlier description.
    mControls.swap(controls);
    return result;
}

ZEKRESULT JsonSkinStorageBackend::SaveApplication(const ConstRCPtr<LApplicationDescriptor>& descriptor,
                                                  const WString& name)
{
    return SaveApplicationDescription(descriptor, mFolder, name);
}

} // namespace ZEK
