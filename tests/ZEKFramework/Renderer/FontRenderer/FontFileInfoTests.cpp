// The font-file registry over real font files of the machine (the DejaVu and
// Liberation families that scripts/setup.sh installs), a broken file and a
// collection made of two of them.
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/FontRenderer/FontFileInfo.h"

#include "FontCollection.h"
#include "Support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

namespace ZEK {
namespace {

namespace fs = std::filesystem;
using Testing::kDejaVu;
using Testing::kLiberation;
using Testing::MakeCollection;
using Testing::ReadBytes;
using Testing::WriteBytes;

class FontFileRegistry : public Testing::TempFolderTest {
protected:
    FontFileRegistry() : TempFolderTest("font-registry") {}
    // The registry as the program's renderers had it.
    void TearDown() override
    {
        LFontFileInfo::ScanFontFolder();
        TempFolderTest::TearDown();
    }
    fs::path Folder() const { return fs::path(Path("")); }

    static ConstRCPtr<LFontFileInfo> Family(const char16_t* family)
    {
        for (std::int32_t i = 0; i < LFontFileInfo::GetCount(); ++i) {
            const ConstRCPtr<LFontFileInfo> record = LFontFileInfo::GetRecord(i);
            if (record->GetFamily() == WString(family)) {
                return record;
            }
        }
        return nullptr;
    }
};

TEST_F(FontFileRegistry, GroupsFilesByFamilyWithOneFacePerStyleAndFallsBackInOrder)
{
    ASSERT_EQ(LFontFileInfo::ScanFontFiles({kDejaVu + "DejaVuSans.ttf", kDejaVu + "DejaVuSans-Bold.ttf",
                                            kLiberation + "LiberationSerif-Italic.ttf"}),
              S_OK);
    ASSERT_EQ(LFontFileInfo::GetCount(), 2);
    const ConstRCPtr<LFontFileInfo> sans = Family(u"DejaVu Sans");
    ASSERT_TRUE(sans);
    EXPECT_EQ(ToUtf8(sans->GetFace(LFontFileInfo::kRegular).path), kDejaVu + "DejaVuSans.ttf");
    EXPECT_EQ(ToUtf8(sans->GetFace(LFontFileInfo::kBold).path), kDejaVu + "DejaVuSans-Bold.ttf");
    EXPECT_TRUE(sans->GetFace(LFontFileInfo::kItalic).path.IsEmpty());

    const struct {
        const char16_t* family;
        std::int32_t style;
        std::string path;
    } cases[] = {
        // Italic of a family with regular and bold only: the regular face,
        // which the italic slot keeps afterwards.
        {u"DejaVu Sans", 2, kDejaVu + "DejaVuSans.ttf"},
        {u"DejaVu Sans", 3, kDejaVu + "DejaVuSans-Bold.ttf"},
        // Bold of a family with only an italic face.
        {u"Liberation Serif", 1, kLiberation + "LiberationSerif-Italic.ttf"},
        // Underline (4) and strike-out (8) leave the face alone.
        {u"DejaVu Sans", 1 | 4 | 8, kDejaVu + "DejaVuSans-Bold.ttf"},
    };
    for (const auto& c : cases) {
        const ConstRCPtr<LFont> font = LFont::GetFont(WString(c.family), 11.0f, c.style);
        const std::int32_t id = LFontFileInfo::GetFileID(font);
        EXPECT_EQ(id & 3, c.style & 3);
        EXPECT_EQ(ToUtf8(LFontFileInfo::GetFilePath(id)), c.path) << ToUtf8(WString(c.family)) << " " << c.style;
        // The same font again gives the same id.
        EXPECT_EQ(LFontFileInfo::GetFileID(font), id);
    }
    EXPECT_EQ(ToUtf8(sans->GetFace(LFontFileInfo::kItalic).path), kDejaVu + "DejaVuSans.ttf");
    EXPECT_TRUE(LFontFileInfo::GetFilePath(-1).IsEmpty());
    EXPECT_TRUE(LFontFileInfo::GetFilePath(4 * LFontFileInfo::GetCount()).IsEmpty());
}

// A family that is not registered takes the one fontconfig draws in its
// place; with none of those registered either, the lookup raises.
TEST_F(FontFileRegistry, AnUnregisteredFamilyTakesItsSubstituteOrRaises)
{
    ASSERT_EQ(LFontFileInfo::ScanFontFiles({kLiberation + "LiberationSans-Regular.ttf"}), S_OK);
    const std::int32_t id = LFontFileInfo::GetFileID(LFont::GetFont(WString(u"Arial"), 12.0f, 0));
    EXPECT_EQ(ToUtf8(LFontFileInfo::GetFilePath(id)), kLiberation + "LiberationSans-Regular.ttf");

    ASSERT_EQ(LFontFileInfo::ScanFontFiles({kDejaVu + "DejaVuSerif.ttf"}), S_OK);
    EXPECT_THROW(LFontFileInfo::GetFileID(LFont::GetFont(WString(u"Arial"), 12.0f, 0)), std::runtime_error);
}

// A file FreeType cannot read, an empty one and a truncated one are skipped
// with a note on the debug output; the files after them are still read.
TEST_F(FontFileRegistry, BrokenFilesAreSkippedAndTheScanGoesOn)
{
    const std::string sans = ReadBytes(kDejaVu + "DejaVuSans.ttf");
    WriteBytes(Folder() / "garbage.ttf", std::string(4096, '\x5A'));
    WriteBytes(Folder() / "empty.ttf", "");
    WriteBytes(Folder() / "truncated.ttf", sans.substr(0, 700));
    // A pipe is no font file and is refused at once (a blocking open of it
    // would wait for a writer for ever).
    const fs::path pipe = Folder() / "pipe.ttf";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ::testing::internal::CaptureStderr();
    auto scan = std::async(std::launch::async, [&] {
        return LFontFileInfo::ScanFontFiles({(Folder() / "garbage.ttf").string(), (Folder() / "empty.ttf").string(),
                                             pipe.string(), (Folder() / "truncated.ttf").string(),
                                             kDejaVu + "DejaVuSerif.ttf", (Folder() / "missing.ttf").string()});
    });
    if (scan.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the scan waits on the pipe";
        // A writer that comes and goes lets a reader blocked in its open go on.
        while (scan.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ::close(writer);
            }
        }
    }
    ASSERT_EQ(scan.get(), S_OK);
    EXPECT_EQ(LFontFileInfo::GetCount(), 1);
    EXPECT_TRUE(Family(u"DejaVu Serif"));
    const std::string noted = ::testing::internal::GetCapturedStderr();
    for (const char* name : {"garbage.ttf", "empty.ttf", "pipe.ttf", "truncated.ttf", "missing.ttf"}) {
        EXPECT_NE(noted.find(std::string("Font file skipped: ") + (Folder() / name).string()), std::string::npos)
            << noted;
    }
}

// Each face of a collection is registered under the collection's path with
// its own index, which is the face the file id opens.
TEST_F(FontFileRegistry, EveryFaceOfACollectionKeepsItsIndex)
{
    const fs::path collection = Folder() / "pair.ttc";
    WriteBytes(collection,
               MakeCollection({ReadBytes(kDejaVu + "DejaVuSans.ttf"), ReadBytes(kDejaVu + "DejaVuSerif-Bold.ttf")}));
    ASSERT_EQ(LFontFileInfo::ScanFontFiles({collection.string()}), S_OK);
    ASSERT_EQ(LFontFileInfo::GetCount(), 2);
    const std::int32_t sans = LFontFileInfo::GetFileID(LFont::GetFont(WString(u"DejaVu Sans"), 10.0f, 0));
    const std::int32_t serif = LFontFileInfo::GetFileID(LFont::GetFont(WString(u"DejaVu Serif"), 10.0f, 1));
    EXPECT_EQ(ToUtf8(LFontFileInfo::GetFilePath(sans)), collection.string());
    EXPECT_EQ(ToUtf8(LFontFileInfo::GetFilePath(serif)), collection.string());
    EXPECT_EQ(LFontFileInfo::GetFaceIndex(sans), 0);
    EXPECT_EQ(LFontFileInfo::GetFaceIndex(serif), 1);
}

} // namespace
} // namespace ZEK
