/*
 * Builds, orders, compares and hashes the key that identifies a control skin, and empties the
 * by-name tables of shared objects. The less-than order serves ordered containers such as the
 * controls map, while the two function objects serve hashed ones. Both ways look at the identifier
 * text, then the skin name, then the suffixes, so a part added to the key has to be added to the
 * order, the hash and the equality together.
 */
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
    // Takes the skin's suffixes along, so two skins that differ in suffixes alone get different
    // keys.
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
    // Vector comparison goes element by element, and a shorter list that matches so far is less:
    // {"a"} comes before {"a", "b"}.
    return suffixes < other.suffixes;
}

std::size_t ControlSkinKeyHash::operator()(const ControlSkinKey& key) const
{
    const std::hash<std::u16string_view> hash;
    // Multiplying by 31 before each addition makes position count, so swapping the identifier text
    // and the skin name normally gives another hash.
    std::size_t result = hash(key.identifierText.View()) * 31 + hash(key.skinName.View());
    for (const WString& suffix : key.suffixes) {
        result = result * 31 + hash(suffix.View());
    }
    return result;
}

bool ControlSkinKeyEqual::operator()(const ControlSkinKey& a, const ControlSkinKey& b) const
{
    // The form of std::equal with both end iterators is false for lists of different length, so
    // {"a"} against {"a", "b"} never reads past the shorter one.
    return a.identifierText.View() == b.identifierText.View() && a.skinName.View() == b.skinName.View() &&
           std::equal(a.suffixes.begin(), a.suffixes.end(), b.suffixes.begin(), b.suffixes.end(),
                      [](const WString& x, const WString& y) { return x.View() == y.View(); });
}

JsonSkinDictionaries::JsonSkinDictionaries() = default;
JsonSkinDictionaries::~JsonSkinDictionaries() = default;

void JsonSkinDictionaries::ClearNameDictionaries()
{
    // Drops only the references held by the maps; an object that something else still holds lives
    // on.
    colorizers.clear();
    parts.clear();
    nonClientLists.clear();
    looks.clear();
}

} // namespace ZEK
