// The font-file registry: the families of the installed TrueType and
// OpenType font files (each face of a collection on its own), grouped by
// family with one face per style, so that a font (family, size, style) can
// be turned into a small file id for FreeType and back into a file and face.
// The registry is shared by every text back end of the process: the first
// user scans the font files, the last one clears it.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZEK {

class LFont;

class LFontFileInfo : public virtual LRefCountedObject {
public:
    // Styles, also the slot of a face in a record and the low two bits of a
    // file id.
    static constexpr std::int32_t kRegular = 0;
    static constexpr std::int32_t kBold = 1;
    static constexpr std::int32_t kItalic = 2;
    static constexpr std::int32_t kBoldItalic = 3;

    // One face: its file and its index within the file (0 but in collections).
    struct Face {
        WString path;
        std::int32_t faceIndex = 0;
    };

    explicit LFontFileInfo(std::int32_t index) : mIndex(index) {}

    const WString& GetFamily() const { return mFamily; }
    const Face& GetFace(std::int32_t style) const { return mFaces[style & 3]; }
    std::int32_t GetIndex() const { return mIndex; }

    // Rebuilds the registry from the font files fontconfig lists (the
    // system's and the user's): 0.
    static ZEKRESULT ScanFontFolder();
    // Rebuilds the registry from the files given, in their order. A file
    // FreeType cannot read is skipped and noted on the debug output.
    static ZEKRESULT ScanFontFiles(const std::vector<std::string>& paths);
    // Empties the registry and the font-to-file map.
    static void Clear();

    // Marks a user of the registry: the first one scans the font files.
    static void AddUser();
    // Ends a use: the last one clears the registry.
    static void ReleaseUser();

    // The file id of the font: record index x 4 + style (bits above the two
    // style bits, underline and strike-out, are left out). A family that is
    // not registered takes the family fontconfig draws in its place. Raises
    // "Runtime Error" when neither is registered.
    static std::int32_t GetFileID(const ConstRCPtr<LFont>& font);
    // The path and face index of a file id; an empty path for an id outside
    // the registry.
    static WString GetFilePath(std::int32_t fileId);
    static std::int32_t GetFaceIndex(std::int32_t fileId);

    // The number of records, and record i (null outside).
    static std::int32_t GetCount();
    static ConstRCPtr<LFontFileInfo> GetRecord(std::int32_t index);

private:
    friend struct FontRegistry;

    WString mFamily;
    Face mFaces[4];
    const std::int32_t mIndex;
};

} // namespace ZEK
