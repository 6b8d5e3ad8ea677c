/*
 * Maps fonts to font files through one process-wide registry. A scan reads the names of every face
 * in the listed files and groups the faces into family records with one slot per style. GetFileID
 * turns a font into record index times four plus style, and GetFilePath and GetFaceIndex undo that
 * arithmetic to reach the file again. Ids are positions in the record list, so they hold only
 * until the next scan or clear. The records, the font map and the user count share one mutex,
 * which the static methods of LFontFileInfo take before they touch the registry.
 */
#include "ZEKFramework/Renderer/FontRenderer/FontFileInfo.h"

#include "Platform/Graphics/FontFiles.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

#include <mutex>
#include <unordered_map>

namespace ZEK {

// The member functions here do not lock; their callers hold the mutex already. It is not
// recursive, so code that holds it must not call GetRecord, GetCount or another locking method.
struct FontRegistry {
    std::mutex lock;
    std::int32_t users = 0;
    std::vector<RCPtr<LFontFileInfo>> records;
    // The record each font object was answered with; holds the font.
    std::unordered_map<const LFont*, std::pair<ConstRCPtr<LFont>, RCPtr<LFontFileInfo>>> fonts;

    static FontRegistry& Get()
    {
        static FontRegistry registry;
        return registry;
    }

    // Searches from the newest record back, so the latest registered one would win if a family
    // occurred twice.
    RCPtr<LFontFileInfo> FindFamily(const WString& family) const
    {
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            if ((*it)->mFamily == family) {
                return *it;
            }
        }
        return nullptr;
    }

    void Register(const WString& family, const WString& subfamily, const WString& path, std::int32_t faceIndex)
    {
        RCPtr<LFontFileInfo> record = FindFamily(family);
        if (!record) {
            // The new record's index equals its position in the list. GetRecord and the file ids
            // rely on that, so records are only appended or cleared together.
            record = RCPtr<LFontFileInfo>(new LFontFileInfo(static_cast<std::int32_t>(records.size())));
            record->mFamily = family;
            records.push_back(record);
        }
        // A subfamily other than the three tested below, such as "light", goes into the regular
        // slot.
        std::int32_t slot = LFontFileInfo::kRegular;
        if (subfamily == WString(u"bold")) {
            slot = LFontFileInfo::kBold;
        } else if (subfamily == WString(u"italic")) {
            slot = LFontFileInfo::kItalic;
        } else if (subfamily == WString(u"bold italic")) {
            slot = LFontFileInfo::kBoldItalic;
        }
        // A later face of the same family and style replaces an earlier one, so the order of the
        // paths decides which file is used.
        record->mFaces[slot] = {path, faceIndex};
    }

    void Scan(const std::vector<std::string>& paths)
    {
        // The font map goes too, because its entries would go on answering with records of the old
        // numbering.
        fonts.clear();
        records.clear();
        for (const std::string& path : paths) {
            std::vector<Platform::Fonts::FaceNames> faces;
            std::string error;
            if (!Platform::Fonts::ReadFaceNames(path, faces, error)) {
                DebugOutput::Narrow() << "Font file skipped: " << path << ": " << error << std::endl;
                continue;
            }
            const WString widePath = FromUtf8(path);
            for (const Platform::Fonts::FaceNames& face : faces) {
                RegisterFace(face, widePath);
            }
        }
    }

    // Family (name 1) and subfamily (name 2) pairs of the Macintosh names in
    // language 0 and the Windows names in US English; each complete pair
    // registers the face once.
    void RegisterFace(const Platform::Fonts::FaceNames& face, const WString& path)
    {
        WString family;
        WString subfamily;
        for (const Platform::Fonts::NameRecord& name : face.names) {
            const bool counted =
                (name.platform == 1 && name.language == 0) || (name.platform == 3 && name.language == 0x0409);
            if (!counted || (name.nameId != 1 && name.nameId != 2)) {
                continue;
            }
            WString text;
            if (name.platform == 1) {
                text = FromUtf8(name.text);
            } else {
                // Windows names are big-endian 16-bit units: the bytes 0x00 0x41 give 0x0041, "A".
                // An odd last byte is left out.
                std::u16string units;
                for (std::size_t i = 0; i + 1 < name.text.size(); i += 2) {
                    units.push_back(static_cast<char16_t>((static_cast<unsigned char>(name.text[i]) << 8) |
                                                          static_cast<unsigned char>(name.text[i + 1])));
                }
                text = WString(std::u16string_view(units));
            }
            if (text.IsEmpty()) {
                continue;
            }
            if (name.nameId == 2 && subfamily.IsEmpty()) {
                // Lower case here lets "Bold" match the lower-case words Register compares with.
                subfamily = text.ToLower();
            } else if (name.nameId == 1 && family.IsEmpty()) {
                family = text;
            }
            if (!family.IsEmpty() && !subfamily.IsEmpty()) {
                Register(family, subfamily, path, face.faceIndex);
                // Starting afresh lets a face with both Macintosh and Windows names be registered
                // under each family name, so either spelling finds it.
                family = WString();
                subfamily = WString();
            }
        }
    }
};

ZEKRESULT LFontFileInfo::ScanFontFolder()
{
    return ScanFontFiles(Platform::Fonts::ListFontFiles());
}

ZEKRESULT LFontFileInfo::ScanFontFiles(const std::vector<std::string>& paths)
{
    FontRegistry& registry = FontRegistry::Get();
    const std::lock_guard<std::mutex> lock(registry.lock);
    registry.Scan(paths);
    return S_OK;
}

// The user count stays as it is, so an AddUser while others are still registered does not scan
// again.
void LFontFileInfo::Clear()
{
    FontRegistry& registry = FontRegistry::Get();
    const std::lock_guard<std::mutex> lock(registry.lock);
    registry.fonts.clear();
    registry.records.clear();
}

void LFontFileInfo::AddUser()
{
    FontRegistry& registry = FontRegistry::Get();
    const std::lock_guard<std::mutex> lock(registry.lock);
    // The scan runs under the lock, so a second user arriving meanwhile waits until the records
    // are complete.
    if (registry.users++ == 0) {
        registry.Scan(Platform::Fonts::ListFontFiles());
    }
}

void LFontFileInfo::ReleaseUser()
{
    FontRegistry& registry = FontRegistry::Get();
    const std::lock_guard<std::mutex> lock(registry.lock);
    // The test for a positive count keeps an extra release from driving it below zero, which would
    // make the next AddUser miss its scan.
    if (registry.users > 0 && --registry.users == 0) {
        registry.fonts.clear();
        registry.records.clear();
    }
}

std::int32_t LFontFileInfo::GetFileID(const ConstRCPtr<LFont>& font)
{
    if (!font) {
        RaiseRuntimeError("ZEK::LFontFileInfo::GetFileID");
    }
    FontRegistry& registry = FontRegistry::Get();
    const std::lock_guard<std::mutex> lock(registry.lock);
    RCPtr<LFontFileInfo> record;
    // The lookup goes by the font's address. The map entry holds a reference to the font, so that
    // address cannot pass to another font while the entry exists.
    const auto known = registry.fonts.find(font.Get());
    if (known != registry.fonts.end()) {
        record = known->second.second;
    } else {
        record = registry.FindFamily(font->GetFamily());
        if (!record) {
            const std::string substitute = Platform::Fonts::MatchFamily(ToUtf8(font->GetFamily()));
            if (!substitute.empty()) {
                record = registry.FindFamily(FromUtf8(substitute));
            }
        }
        if (!record) {
            RaiseRuntimeError("ZEK::LFontFileInfo::GetFileID");
        }
        // Remembering the answer, substitute or not, spares later calls the family search and the
        // fontconfig match.
        registry.fonts.emplace(font.Get(), std::make_pair(font, record));
    }

    // The slots tried for each style, first to last.
    static constexpr std::int32_t kOrder[4][4] = {
        {kRegular, kBold, kItalic, kBoldItalic},
        {kBold, kBoldItalic, kRegular, kItalic},
        {kItalic, kBoldItalic, kRegular, kBold},
        {kBoldItalic, kBold, kItalic, kRegular},
    };
    // Only bold and italic choose a face: style 5 (bold and underline) becomes 1, the bold slot.
    const std::int32_t style = font->GetStyle() & 3;
    Face& wanted = record->mFaces[style];
    if (wanted.path.IsEmpty()) {
        // The first entry is the wanted slot itself, known to be empty here. For bold italic in a
        // family with only regular and italic, bold is empty too, so italic is picked.
        const std::int32_t* order = kOrder[style];
        std::int32_t picked = order[3];
        for (std::int32_t i = 0; i < 4; ++i) {
            if (!record->mFaces[order[i]].path.IsEmpty()) {
                picked = order[i];
                break;
            }
        }
        // Copying the substitute into the empty slot lets GetFilePath resolve the id directly,
        // while the id keeps the style that was asked for.
        wanted = record->mFaces[picked];
    }
    // Record 3 in bold gives 3 * 4 + 1 = 13; later 13 >> 2 is 3 and 13 & 3 is 1.
    return record->mIndex * 4 + style;
}

WString LFontFileInfo::GetFilePath(std::int32_t fileId)
{
    const ConstRCPtr<LFontFileInfo> record = GetRecord(fileId >> 2);
    return record ? record->mFaces[fileId & 3].path : WString();
}

// An id outside the registry gives 0, which is also a valid face index, so only the empty path
// tells the two apart.
std::int32_t LFontFileInfo::GetFaceIndex(std::int32_t fileId)
{
    const ConstRCPtr<LFontFileInfo> record = GetRecord(fileId >> 2);
    return record ? record->mFaces[fileId & 3].faceIndex : 0;
}

std::int32_t LFontFileInfo::GetCount()
{
    FontRegistry& registry = FontRegistry::Get();
    const std::lock_guard<std::mutex> lock(registry.lock);
    return static_cast<std::int32_t>(registry.records.size());
}

// The returned pointer holds its own reference, so the record outlives a Clear that follows.
ConstRCPtr<LFontFileInfo> LFontFileInfo::GetRecord(std::int32_t index)
{
    FontRegistry& registry = FontRegistry::Get();
    const std::lock_guard<std::mutex> lock(registry.lock);
    if (index < 0 || index >= static_cast<std::int32_t>(registry.records.size())) {
        return nullptr;
    }
    return registry.records[static_cast<std::size_t>(index)];
}

} // namespace ZEK
