/*
 * Keeps localised texts and a help text per string id, and picks the text to return through a
 * chain of locales. The lookups and the prefix listing share LookUp, so they agree on the
 * fallback. Results are copied out to the caller, and changes come back in through SetEntry and
 * RemoveEntry. Ids entering any table are also noted in one process-wide sorted list, which
 * removal does not shrink.
 */
#include "ZEKFramework/ControlBase/StringTable.h"

#include <utility>

namespace ZEK {

namespace {

bool IsEmptyId(const WChar* id)
{
    return !id || !*id;
}

// Created on first use and never destroyed, so tables can be built during static initialisation.
WStringArray& KnownIds()
{
    static WStringArray* const ids = new WStringArray();
    return *ids;
}

} // namespace

LStringTable::LStringTable(EntryMap entries) : mEntries(std::move(entries)) {}

LStringTable::~LStringTable() = default;

ConstRCPtr<LStringTable> LStringTable::Create(EntryMap entries)
{
    WStringArray& ids = KnownIds();
    // Must run before the move below, after which the contents of entries can no longer be relied
    // on.
    for (const auto& entry : entries) {
        ids.InsertSorted(entry.first);
    }
    return ConstRCPtr<LStringTable>(new LStringTable(std::move(entries)));
}

// The text for the current locale (even an empty one). A table whose current
// locale is English has nothing further to fall back to. Otherwise the
// secondary locale's text (unless that is English or the current locale),
// else the English text, else the empty text.
const WString& LStringTable::LookUp(const StringEntry& entry) const
{
    // The result refers into entry or to the shared empty string, so it lasts only until the entry
    // is changed or erased. Both callers copy it at once.
    auto found = entry.texts.find(mCurrentLocale);
    if (found != entry.texts.end()) {
        return found->second;
    }
    if (mCurrentLocale == kEnglish) {
        return WString::GetEmptyString();
    }
    // The current locale has already missed and English is tried next, so these tests only spare
    // repeated searches.
    if (mSecondaryLocale != mCurrentLocale && mSecondaryLocale != kEnglish) {
        found = entry.texts.find(mSecondaryLocale);
        if (found != entry.texts.end()) {
            return found->second;
        }
    }
    found = entry.texts.find(kEnglish);
    return found != entry.texts.end() ? found->second : WString::GetEmptyString();
}

bool LStringTable::GetString(const WChar* id, WString& text) const
{
    if (IsEmptyId(id)) {
        return false;
    }
    const auto found = mEntries.find(WString(id));
    if (found == mEntries.end()) {
        return false;
    }
    // A stored id counts as found even when no locale in the chain has a text: the result is then
    // true with an empty text. On false, text keeps its old value.
    text = LookUp(found->second);
    return true;
}

bool LStringTable::GetEntry(const WChar* id, StringEntry& entry) const
{
    if (IsEmptyId(id)) {
        return false;
    }
    const auto found = mEntries.find(WString(id));
    if (found == mEntries.end()) {
        return false;
    }
    // No locale is chosen here; the caller gets a copy of the whole entry, and edits to it reach
    // the table only through SetEntry.
    entry = found->second;
    return true;
}

bool LStringTable::GetHelpText(const WChar* id, WString& help) const
{
    if (IsEmptyId(id)) {
        return false;
    }
    const auto found = mEntries.find(WString(id));
    if (found == mEntries.end()) {
        return false;
    }
    help = found->second.help;
    return true;
}

ZEKRESULT LStringTable::CollectStrings(const WString* prefix, StringPairArray& pairs) const
{
    pairs.Clear();
    const int prefixLength = prefix ? prefix->GetLength() : 0;
    // The map's order is the order by id (and ids are unique), so the pairs
    // come out sorted.
    for (const auto& [id, entry] : mEntries) {
        // Compares as many leading characters as the prefix has: for "Btn" the first three, so
        // "BtnOk" passes and "OkBtn" does not. A null or empty prefix admits every entry.
        if (prefixLength > 0 && !(id.Mid(0, static_cast<std::uint32_t>(prefixLength)) == *prefix)) {
            continue;
        }
        pairs.Add(Pair<WString, WString>(id, LookUp(entry)));
    }
    return S_OK;
}

ZEKRESULT LStringTable::GetAllStrings(StringPairArray& pairs) const
{
    return CollectStrings(nullptr, pairs);
}

ZEKRESULT LStringTable::GetStringsWithPrefix(const WString& prefix, StringPairArray& pairs) const
{
    return CollectStrings(&prefix, pairs);
}

ZEKRESULT LStringTable::RemoveEntry(const WChar* id, StringEntry& entry)
{
    if (IsEmptyId(id)) {
        return E_INVALIDARG;
    }
    const auto found = mEntries.find(WString(id));
    if (found == mEntries.end()) {
        return E_INVALIDARG;
    }
    // Copied out before the erase, which invalidates found. The id stays in the list of known ids.
    entry = found->second;
    mEntries.erase(found);
    return S_OK;
}

ZEKRESULT LStringTable::SetEntry(const WChar* id, const StringEntry& entry)
{
    if (IsEmptyId(id)) {
        return E_INVALIDARG;
    }
    const WString key(id);
    const auto found = mEntries.find(key);
    if (found != mEntries.end()) {
        // Only help and texts are replaced. The result 1 tells the caller that the id already
        // existed, S_OK that it was added.
        found->second.help = entry.help;
        found->second.texts = entry.texts;
        return 1;
    }
    mEntries.emplace(key, entry);
    // Needed only for new ids; an existing one was recorded when it entered the table.
    KnownIds().InsertSorted(key);
    return S_OK;
}

const WStringArray& LStringTable::GetKnownIds()
{
    return KnownIds();
}

// Compares stored entries only. The current and secondary locales play no part, so tables that
// answer GetString differently can still be equal.
bool LStringTable::HasEqualEntries(const ConstRCPtr<LStringTable>& other) const
{
    if (!other) {
        return false;
    }
    if (other.Get() == this) {
        return true;
    }
    const EntryMap& theirs = other->mEntries;
    // Equal sizes are what let the loop advance the second iterator without testing for its end;
    // the texts of each entry get the same check below.
    if (mEntries.size() != theirs.size()) {
        return false;
    }
    // Both maps are in id order, so equal tables pair up element by element.
    auto it = theirs.begin();
    for (const auto& [id, entry] : mEntries) {
        if (!(id == it->first) || !(entry.help == it->second.help) || entry.texts.size() != it->second.texts.size()) {
            return false;
        }
        auto text = it->second.texts.begin();
        for (const auto& [locale, value] : entry.texts) {
            if (locale != text->first || !(value == text->second)) {
                return false;
            }
            ++text;
        }
        ++it;
    }
    return true;
}

} // namespace ZEK
