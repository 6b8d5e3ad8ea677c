// The shared-object dictionaries of one JSON document: colorizers, parts,
// non-client lists and looks by name, and control skins by ControlSkinKey.
// An insertion under a key that is present changes nothing: the first object
// stored under a key stays.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <map>
#include <vector>

namespace ZEK {

class LColorizer;
class LVisualPartDescriptor;
class LNonClientList;
class LLookDescriptor;
class LControlDescriptor;
class LSkinDescriptor;

// The identity of a control skin: identifier text (the class), skin name and suffixes.
struct ControlSkinKey {
    ControlSkinKey();
    ControlSkinKey(const WString& identifierText, const WString& skinName, std::vector<WString> suffixes = {});
    ControlSkinKey(const WString& identifierText, const WString& skinName, const WStringArray& suffixes);
    ControlSkinKey(const ControlSkinKey&);
    ControlSkinKey(ControlSkinKey&&) noexcept;
    ControlSkinKey& operator=(const ControlSkinKey&);
    ControlSkinKey& operator=(ControlSkinKey&&) noexcept;
    ~ControlSkinKey();

    // The key of a skin descriptor: its identifier's class name, skin name and suffixes.
    static ControlSkinKey FromSkin(const LSkinDescriptor& skin);

    // Identifier text, then skin name (ordinal), then the suffixes element by
    // element (a proper prefix is less).
    bool operator<(const ControlSkinKey& other) const;
    bool operator==(const ControlSkinKey& other) const { return !(*this < other) && !(other < *this); }

    WString identifierText;
    WString skinName;
    std::vector<WString> suffixes;
};

// Hash and equality of ControlSkinKey that agree with its order: two keys are
// equal when neither is less.
struct ControlSkinKeyHash {
    std::size_t operator()(const ControlSkinKey& key) const;
};
struct ControlSkinKeyEqual {
    bool operator()(const ControlSkinKey& a, const ControlSkinKey& b) const;
};

class JsonSkinDictionaries {
public:
    JsonSkinDictionaries();
    ~JsonSkinDictionaries();
    JsonSkinDictionaries(const JsonSkinDictionaries&) = delete;
    JsonSkinDictionaries& operator=(const JsonSkinDictionaries&) = delete;

    // Empties the four name dictionaries; the control dictionary stays.
    void ClearNameDictionaries();

    std::map<WString, ConstRCPtr<LColorizer>> colorizers;
    std::map<WString, ConstRCPtr<LVisualPartDescriptor>> parts;
    std::map<WString, ConstRCPtr<LNonClientList>> nonClientLists;
    std::map<WString, ConstRCPtr<LLookDescriptor>> looks;
    // Filled by the writer only: the first control found that uses each skin.
    std::map<ControlSkinKey, ConstRCPtr<LControlDescriptor>> controls;
};

} // namespace ZEK
