// The localised texts of one application skin, one control descriptor or the
// framework: per string id a help text for translators and one text per
// locale. Locale ids are Windows language ids; 9 (English) is the last
// fallback of every lookup.
#pragma once

#include "ZEKFramework/ObjectBase/Pair.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>
#include <map>

namespace ZEK {

class LStringTable : public virtual LRefCountedObject {
public:
    static constexpr std::uint32_t kEnglish = 9;

    struct StringEntry {
        // Locale id to text, at most one text per locale.
        using TextMap = std::map<std::uint32_t, WString>;

        WString help;
        TextMap texts;
    };

    // String id to entry, in ordinal order of the ids (case-sensitive).
    using EntryMap = std::map<WString, StringEntry>;
    using StringPairArray = Array<Pair<WString, WString>>;

    // Holds entries; current locale 0, secondary locale English.
    explicit LStringTable(EntryMap entries);
    ~LStringTable() override;

    // Enters every id of entries into the list of known ids, then makes a table.
    static ConstRCPtr<LStringTable> Create(EntryMap entries);

    // The id's text in the best locale; false (text unchanged) when the id is absent.
    bool GetString(const WChar* id, WString& text) const;
    // A copy of the id's whole entry; false when absent.
    bool GetEntry(const WChar* id, StringEntry& entry) const;
    bool GetHelpText(const WChar* id, WString& help) const;
    // (id, text in the best locale) for every id, in id order; returns 0.
    ZEKRESULT GetAllStrings(StringPairArray& pairs) const;
    // The same for the ids that begin with prefix (case-sensitive); returns 0.
    ZEKRESULT GetStringsWithPrefix(const WString& prefix, StringPairArray& pairs) const;
    // Hands the id's entry back and removes it: 0, or E_INVALIDARG for an
    // empty or absent id.
    ZEKRESULT RemoveEntry(const WChar* id, StringEntry& entry);
    // Adds the id with a copy of entry (0) or replaces its help text and texts
    // (1); E_INVALIDARG for an empty id.
    ZEKRESULT SetEntry(const WChar* id, const StringEntry& entry);

    const EntryMap& GetEntries() const { return mEntries; }
    // Every string id any table was created with or given by SetEntry,
    // sorted, without duplicates: the ids the editor offers. It only grows
    // and lives until the process ends.
    static const WStringArray& GetKnownIds();
    // Same ids, and per id equal help texts and the same locales with equal
    // texts (all case-sensitive); the locale settings are not compared. False
    // for null.
    bool HasEqualEntries(const ConstRCPtr<LStringTable>& other) const;

    std::uint32_t GetCurrentLocale() const { return mCurrentLocale; }
    void SetCurrentLocale(std::uint32_t locale) { mCurrentLocale = locale; }
    std::uint32_t GetSecondaryLocale() const { return mSecondaryLocale; }
    void SetSecondaryLocale(std::uint32_t locale) { mSecondaryLocale = locale; }

private:
    const WString& LookUp(const StringEntry& entry) const;
    ZEKRESULT CollectStrings(const WString* prefix, StringPairArray& pairs) const;

    EntryMap mEntries;
    std::uint32_t mCurrentLocale = 0;
    std::uint32_t mSecondaryLocale = kEnglish;
};

using StringTableRCPtr = RCPtr<LStringTable>;
using ConstStringTableRCPtr = ConstRCPtr<LStringTable>;

} // namespace ZEK
