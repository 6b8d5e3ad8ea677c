#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinDictionaries.h"

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

namespace ZEK {

ControlSkinKey::ControlSkinKey() = default;

ControlSkinKey::ControlSkinKey(const WString& identifierText, const WString& skinName, std::vector<WString> suffixes)
    : identifierText(identifierText), skinName(skinName), suffixes(std::move(suffixes))
{
}

ControlSkinKey::ControlSkinKey(const WString& identifierText, const WString& skinName, const WStringArray& suffixes)
    : identifierText(identifierText), skinName(skinName)
{
    this->suffixes.reserve(suffixes.GetCount());
    for (std::uint32_t i = 0; i < suffixes.GetCount(); ++i) {
        this->suffixes.push_back(*suffixes.GetAt(i));
    }
}

ControlSkinKey::ControlSkinKey(const ControlSkinKey&) = default;
ControlSkinKey::ControlSkinKey(ControlSkinKey&&) noexcept = default;
ControlSkinKey& ControlSkinKey::operator=(const ControlSkinKey&) = default;
ControlSkinKey& ControlSkinKey::operator=(ControlSkinKey&&) noexcept = default;
ControlSkinKey::~ControlSkinKey() = default;

ControlSkinKey ControlSkinKey::FromSkin(const LSkinDescriptor& skin)
{
    return ControlSkinKey(skin.GetClassName(), skin.GetSkinName(), skin.GetSuffixes());
}

bool ControlSkinKey::operator<(const ControlSkinKey& other) const
{
    if (identifierText < other.identifierText) {
        return true;
    }
    if (other.identifierText < identifierText) {
        return false;
    }
    if (skinName < other.skinName) {
        return true;
    }
    if (other.skinName < skinName) {
        return false;
    }
    return suffixes < other.suffixes;
}

namespace {

std::u16string_view Units(const WString& text)
{
    return {text.GetString(), static_cast<std::size_t>(text.GetLength())};
}

} // namespace

std::size_t ControlSkinKeyHash::operator()(const ControlSkinKey& key) const
{
    const std::hash<std::u16string_view> hash;
    std::size_t result = hash(Units(key.identifierText)) * 31 + hash(Units(key.skinName));
    for (const WString& suffix : key.suffixes) {
        result = result * 31 + hash(Units(suffix));
    }
    return result;
}

bool ControlSkinKeyEqual::operator()(const ControlSkinKey& a, const ControlSkinKey& b) const
{
    return Units(a.identifierText) == Units(b.identifierText) && Units(a.skinName) == Units(b.skinName) &&
           std::equal(a.suffixes.begin(), a.suffixes.end(), b.suffixes.begin(), b.suffixes.end(),
                      [](const WString& x, const WString& y) { return Units(x) == Units(y); });
}

JsonSkinDictionaries::JsonSkinDictionaries() = default;
JsonSkinDictionaries::~JsonSkinDictionaries() = default;

void JsonSkinDictionaries::ClearNameDictionaries()
{
    colorizers.clear();
    parts.clear();
    nonClientLists.clear();
    looks.clear();
}

} // namespace ZEK
