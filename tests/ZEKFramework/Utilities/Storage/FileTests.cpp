/*
 * Runs File against real files in a temporary folder and its path helpers on plain strings. The
 * file tests follow a handle through opening, reading, writing, seeking and closing, and compare
 * its results with what the file system then holds. Expected failures come in two forms: a return
 * code, or an exception whose text is checked along with the function it names. Throughout, only a
 * slash separates folders and a backslash is an ordinary character of a name.
 */
#include "Support/ExceptionTextCheck.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <gtest/gtest.h>

#include "Support/TempFolderTest.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using ZEK::File;
using ZEK::WString;

namespace {

using ZEK::Test::ThrownText;

std::string Utf8(const WString& text)
{
    return text.ToNarrow().GetString();
}
WString Wide(const std::string& text)
{
    return WString(text.c_str());
}

// A new File reports the read flags as its default. The write flags also create a missing file but
// keep the content of an existing one.
constexpr std::uint32_t kReadFlags = 0x10000;
constexpr std::uint32_t kWriteFlags = 0xB0000;

// Works in the folder under mRoot supplied by the base class. WPath gives the wide form of a path
// in it, as File takes wide strings.
class FileTest : public ZEK::Testing::TempFolderTest {
protected:
    FileTest() : TempFolderTest("zek-file") {}
    WString WPath(const std::string& relative) const { return Wide(Path(relative)); }
};

// Whether text is what a failing file operation throws.
::testing::AssertionResult IsFileError(const std::string& text, const char* detail, const char* function)
{
    // The function and source file are part of the expected text, so moving a throw elsewhere in
    // File changes what these tests must expect.
    return ZEK::Test::IsExceptionText(text, "Runtime Error", {detail}, function,
                                      "ZEKFramework/Utilities/Storage/File.cpp");
}

// Fixes the answers of a File that was not opened: Seek reports -1, the length is 0, and Close
// succeeds as a harmless step.
TEST_F(FileTest, NewFileIsClosedForReading)
{
    File file;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetFlags(), kReadFlags);
    EXPECT_TRUE(file.GetPath().IsEmpty());
    EXPECT_TRUE(file.GetName().IsEmpty());
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_EQ(file.Seek(0, 0), -1);
    EXPECT_EQ(file.Close(), 0);
}

TEST_F(FileTest, NameIsJoinedToTheFolderWithOneSlash)
{
    WriteText("a.bin", "payload");
    WriteText("back\\slash.bin", "backslash");
    struct Case {
        std::string folder;
        const char16_t* name;
        std::string path;
        // -1 marks a row whose open must fail; the length reported is then 0.
        std::int32_t length;
    };
    const Case cases[] = {
        {mRoot.string(), u"a.bin", Path("a.bin"), 7},
        {mRoot.string() + "/", u"a.bin", Path("a.bin"), 7},
        // A backslash is part of the name, on either side.
        {mRoot.string(), u"back\\slash.bin", Path("back\\slash.bin"), 9},
        {mRoot.string() + "/back", u"slash.bin", mRoot.string() + "/back/slash.bin", -1},
    };
    for (const Case& c : cases) {
        File file;
        EXPECT_EQ(file.Open(Wide(c.folder), WString(c.name), kReadFlags), c.length < 0 ? E_FAIL : 0) << c.path;
        // Path and name are checked for the failing row too: Open records them even when the file
        // cannot be opened.
        EXPECT_EQ(Utf8(file.GetPath()), c.path);
        EXPECT_EQ(Utf8(file.GetName()), Utf8(WString(c.name)));
        EXPECT_EQ(file.GetLength(), c.length < 0 ? 0 : c.length) << c.path;
    }
}

TEST_F(FileTest, OpenResults)
{
    WriteText("a.bin", "x");
    File file;
    EXPECT_EQ(file.Open(WPath("missing.bin"), WString(), kReadFlags), E_FAIL);
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(file.Open(WPath("a.bin"), WString(), kReadFlags), 0);
    // The name is only what the caller passed as the second argument. It is not taken from the
    // path.
    EXPECT_TRUE(file.GetName().IsEmpty());
    // A second Open changes nothing, not even the flags.
    EXPECT_EQ(file.Open(WPath("other.bin"), WString(), kWriteFlags), 1);
    EXPECT_EQ(Utf8(file.GetPath()), Path("a.bin"));
    EXPECT_EQ(file.GetFlags(), kReadFlags);

    // A constructor has no result to return, so a failed open shows only through IsOpen.
    File constructed(WPath("missing.bin"), WString(), kReadFlags);
    EXPECT_FALSE(constructed.IsOpen());
    File created(WPath("new.bin"), WString(), kWriteFlags);
    EXPECT_TRUE(created.IsOpen());
    EXPECT_TRUE(fs::exists(Path("new.bin")));
}

TEST_F(FileTest, EmptyPathWithoutNameThrowsInvalidPathname)
{
    File file;
    // An empty path is an error of the caller and throws, unlike a missing file, which gives
    // E_FAIL.
    EXPECT_TRUE(IsFileError(ThrownText([&] { file.Open(WString(), WString(), kReadFlags); }), "invalid pathname",
                            "ZEK::File::Open"));
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, WriteOnReadOnlyFileThrowsBeforeTouchingIt)
{
    WriteText("ro.bin", "keep");
    File file(WPath("ro.bin"), WString(), kReadFlags);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(IsFileError(ThrownText([&] { file.Write("xx", 2, 0); }), "file is read only", "ZEK::File::Write"));
    EXPECT_TRUE(IsFileError(ThrownText([&] { file.Trunc(0); }), "file is read only", "ZEK::File::Trunc"));
    EXPECT_EQ(ReadText("ro.bin"), "keep");
    // Seek with origin 1 and distance 0 asks for the current position. Still 0, it shows that the
    // refused calls did not move it.
    EXPECT_EQ(file.Seek(0, 1), 0);
}

TEST_F(FileTest, ReadPastTheEndReturnsWhatThereIs)
{
    WriteText("forty.bin", std::string(40, 'z'));
    File file(WPath("forty.bin"), WString(), kReadFlags);
    char buffer[100] = {};
    // The third argument is the position to read from. Without it the next read goes on at 40, the
    // end, and gets 0 bytes. From 35 only 5 of the 10 bytes asked for are left.
    EXPECT_EQ(file.Read(buffer, 100, 0), 40);
    EXPECT_EQ(std::string(buffer, 40), std::string(40, 'z'));
    EXPECT_EQ(file.Read(buffer, 100), 0);
    EXPECT_EQ(file.Read(buffer, 10, 35), 5);
}

TEST_F(FileTest, FailedSeekThrowsLseek)
{
    File file(WPath("rw.bin"), WString(), kWriteFlags);
    char buffer[4];
    // A negative position fails in the seek that comes before the transfer, so the text names
    // lseek and not read or write.
    EXPECT_TRUE(IsFileError(ThrownText([&] { file.Read(buffer, 4, -5); }), "lseek", "ZEK::File::Read"));
    EXPECT_TRUE(IsFileError(ThrownText([&] { file.Write(buffer, 4, -5); }), "lseek", "ZEK::File::Write"));
}

TEST_F(FileTest, OperationsOnAClosedFileFail)
{
    File file(WPath("rw.bin"), WString(), kWriteFlags);
    file.Close();
    char buffer[4] = {};
    // No position is passed, so there is no seek to fail first and the error names the transfer
    // itself.
    EXPECT_TRUE(IsFileError(ThrownText([&] { file.Read(buffer, 4); }), "read", "ZEK::File::Read"));
    EXPECT_TRUE(IsFileError(ThrownText([&] { file.Write(buffer, 4); }), "write", "ZEK::File::Write"));
    EXPECT_TRUE(IsFileError(ThrownText([&] { file.Trunc(0); }), "ftruncate", "ZEK::File::Trunc"));
    // Seek and GetLength report a closed file through their results, where reading, writing and
    // truncating throw.
    EXPECT_EQ(file.Seek(0, 0), -1);
    EXPECT_EQ(file.GetLength(), 0);
}

TEST_F(FileTest, WritersKeepContentUntilTheyTruncate)
{
    WriteText("doc.txt", "old old old");
    File file(WPath("doc.txt"), WString(), kWriteFlags);
    ASSERT_TRUE(file.IsOpen());
    // Overwrites the first three of 11 bytes, so the length stays. The "!" then replaces the byte
    // at 8 and leaves the position at 9, and cutting there gives "new old !".
    EXPECT_EQ(file.Write("new", 3), 3);
    EXPECT_EQ(file.GetLength(), 11);
    EXPECT_EQ(file.Write("!", 1, 8), 1);
    EXPECT_EQ(file.Seek(0, 1), 9);
    EXPECT_EQ(file.Trunc(9), 0);
    EXPECT_EQ(file.GetLength(), 9);
    file.Close();
    EXPECT_EQ(ReadText("doc.txt"), "new old !");

    // Create with truncate empties an existing file on opening.
    File truncating(WPath("doc.txt"), WString(), kWriteFlags | 0x40000);
    EXPECT_EQ(truncating.GetLength(), 0);
    // Truncate without create is not effective.
    WriteText("keep.txt", "keep");
    File plain(WPath("keep.txt"), WString(), 0x30000);
    EXPECT_EQ(plain.GetLength(), 4);
}

TEST_F(FileTest, SeekFromEachOrigin)
{
    WriteText("ten.bin", "0123456789");
    File file(WPath("ten.bin"), WString(), kReadFlags);
    // Origin 2 counts from the end, 1 from the current position and 0 from the start: 10 - 3 is 7,
    // then 7 - 2 is 5.
    EXPECT_EQ(file.Seek(-3, 2), 7);
    EXPECT_EQ(file.Seek(-2, 1), 5);
    EXPECT_EQ(file.Seek(4, 0), 4);
    // A target before the start is refused and leaves the position at 4, which the read of '4'
    // confirms.
    EXPECT_EQ(file.Seek(-1, 0), -1);
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1), 1);
    EXPECT_EQ(c, '4');
}

// The extra flag ties the file's life to the handle: it is there while the handle is open and gone
// once Close returns.
TEST_F(FileTest, DeleteOnCloseRemovesTheFile)
{
    File file(WPath("scratch.tmp"), WString(), kWriteFlags | 0x100000);
    ASSERT_TRUE(file.IsOpen());
    file.Write("x", 1);
    EXPECT_TRUE(fs::exists(Path("scratch.tmp")));
    EXPECT_EQ(file.Close(), 0);
    EXPECT_FALSE(fs::exists(Path("scratch.tmp")));
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, CopiesShareTheDescriptorUntilTheLastCloses)
{
    auto copy = std::make_unique<File>(WPath("shared.tmp"), WString(), kWriteFlags | 0x100000);
    ASSERT_TRUE(copy->IsOpen());
    {
        // Copying adds a holder of the same descriptor. Despite the names, original is the one
        // made from copy here.
        File original(*copy);
        EXPECT_TRUE(original.IsOpen());
        // Gives up only this object's share. The delete on close has to wait, or the other holder
        // would lose its file.
        copy->Close();
        EXPECT_FALSE(copy->IsOpen());
        // The descriptor is still open for the other holder, and the file still there.
        EXPECT_EQ(original.Write("abc", 3), 3);
        EXPECT_TRUE(fs::exists(Path("shared.tmp")));
    }
    // Leaving the scope destroyed the last holder, and that alone closed and removed the file.
    EXPECT_FALSE(fs::exists(Path("shared.tmp")));

    File first(WPath("one.tmp"), WString(), kWriteFlags);
    File second(WPath("two.tmp"), WString(), kWriteFlags | 0x100000);
    // Assignment first has to let go of what second held. It was the only holder of two.tmp, so
    // that file is deleted, and second then writes to one.tmp.
    second = first;
    EXPECT_FALSE(fs::exists(Path("two.tmp")));
    EXPECT_EQ(Utf8(second.GetPath()), Path("one.tmp"));
    EXPECT_EQ(second.Write("z", 1), 1);
}

TEST_F(FileTest, ExistsAndIsDirectory)
{
    WriteText("file.txt", "x");
    fs::create_directory(mRoot / "dir");
    EXPECT_TRUE(File::Exists(WPath("file.txt")));
    // Exists answers for files only; a folder gives false and needs IsDirectory.
    EXPECT_FALSE(File::Exists(WPath("dir")));
    EXPECT_FALSE(File::Exists(WPath("none")));

    EXPECT_TRUE(File::IsDirectory(WPath("dir")));
    EXPECT_TRUE(File::IsDirectory(Wide(Path("dir") + "/")));
    // A slash at the end does not turn a file into a folder.
    EXPECT_FALSE(File::IsDirectory(Wide(Path("file.txt") + "/")));
    // A backslash is part of a name, not a separator.
    EXPECT_FALSE(File::IsDirectory(Wide(Path("dir") + "\\")));
    // Once a folder whose name really ends in a backslash exists, the same query turns true.
    fs::create_directory(mRoot / "dir\\");
    EXPECT_TRUE(File::IsDirectory(Wide(Path("dir") + "\\")));
    WriteText("dir\\name.txt", "x");
    EXPECT_TRUE(File::Exists(WPath("dir\\name.txt")));
    EXPECT_FALSE(File::Exists(WPath("dir/name.txt")));
    EXPECT_FALSE(File::IsDirectory(WPath("none")));
    EXPECT_TRUE(File::IsDirectory(WString(u"/")));
    EXPECT_FALSE(File::IsDirectory(WString()));
}

TEST_F(FileTest, CreateDirectoryPathMakesEveryFolderAlongThePath)
{
    // 0 means the folders were made and 1 that the path was already there.
    const WString nested = Wide(mRoot.string() + "/a/b/c");
    EXPECT_EQ(File::CreateDirectoryPath(nested), 0);
    EXPECT_TRUE(fs::is_directory(mRoot / "a" / "b" / "c"));
    EXPECT_EQ(File::CreateDirectoryPath(nested), 1);
    // Folder names may hold backslashes.
    EXPECT_EQ(File::CreateDirectoryPath(Wide(mRoot.string() + "/x\\y/z")), 0);
    EXPECT_TRUE(fs::is_directory(mRoot / "x\\y" / "z"));
    // A folder x would show that the backslash had been taken for a separator.
    EXPECT_FALSE(fs::exists(mRoot / "x"));

    WriteText("plain", "x");
    // A plain file blocks the path both as its last part and as a parent, and both give E_FAIL,
    // not the 1 of an existing folder.
    EXPECT_EQ(File::CreateDirectoryPath(WPath("plain")), E_FAIL);
    EXPECT_EQ(File::CreateDirectoryPath(WPath("plain/below")), E_FAIL);
}

// The list is cleared first, so "stale" disappears despite the test's name. The pattern ignores
// case and therefore finds b.TTF, while the folder d.ttf is left out although its name matches.
TEST_F(FileTest, ListFolderAppendsFilesMatchingThePattern)
{
    WriteText("a.ttf", "");
    WriteText("b.TTF", "");
    WriteText("c.otf", "");
    fs::create_directory(mRoot / "d.ttf");
    // Not UTF-8: changed, the name would name another file; left out.
    WriteText("e\xff.ttf", "");

    ZEK::WStringArray list;
    list.Add(WString(u"stale"));
    ASSERT_EQ(File::ListFolder(Wide(mRoot.string()), WString(u"*.ttf"), list), 2);
    std::vector<std::string> paths;
    for (std::uint32_t i = 0; i < list.GetCount(); ++i) {
        paths.push_back(Utf8(*list.GetAt(i)));
    }
    // Directory entries come in no fixed order, so they are sorted before the comparison.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{mRoot.string() + "/a.ttf", mRoot.string() + "/b.TTF"}));

    EXPECT_EQ(File::ListFolder(Wide(mRoot.string()), WString(u"*.none"), list), 0);
    EXPECT_EQ(list.GetCount(), 0u);

    list.Add(WString(u"stale"));
    // A path that is no folder gives E_NOTIMPL, and the list is emptied even then.
    EXPECT_EQ(File::ListFolder(WPath("a.ttf"), WString(u"*"), list), E_NOTIMPL);
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(FileTest, LongPathIsTheCanonicalFormOfAnExistingPath)
{
    fs::create_directory(mRoot / "real");
    WriteText("real/image.png", "x");
    fs::create_symlink(mRoot / "real", mRoot / "alias");
    // Taken from the file system instead of built from mRoot, since the temporary folder may
    // itself lie behind a symbolic link.
    const std::string canonical = fs::canonical(mRoot / "real" / "image.png").string();

    EXPECT_EQ(Utf8(File::GetLongPath(WPath("real/image.png"))), canonical);
    // The step up after alias starts from the link's target. That target also lies directly in
    // mRoot, so the second alias is found and the path ends at the same file.
    EXPECT_EQ(Utf8(File::GetLongPath(Wide(mRoot.string() + "/alias/../alias/image.png"))), canonical);
    // A missing path stays as it is, so it never names another file.
    const WString missing = WPath("real/../none.png");
    EXPECT_EQ(File::GetLongPath(missing), missing);
    // So does one whose long form is not UTF-8.
    fs::create_directory(mRoot / "r\xff");
    WriteText("r\xff/image.png", "x");
    // The link's own name is valid text and only its target is not, so the failure appears when
    // the link is resolved and the input must come back.
    fs::create_symlink(mRoot / "r\xff", mRoot / "odd");
    EXPECT_EQ(File::GetLongPath(WPath("odd/image.png")), WPath("odd/image.png"));
}

struct PathCase {
    const char16_t* input;
    const char16_t* expected;
};

TEST(FilePathTest, MakeValidFileName)
{
    // Each forbidden character becomes one underscore, so the length stays the same. Spaces and
    // dots are kept.
    const PathCase cases[] = {
        {u"a:b?c", u"a_b_c"},
        {u"\\/:*?\"<>|&;,^()", u"_______________"},
        {u"plain name.txt", u"plain name.txt"},
        {u"", u""},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(File::MakeValidFileName(WString(c.input)), WString(c.expected));
    }
}

TEST(FilePathTest, RemoveExtension)
{
    // Only a dot after the last slash counts, and not one that starts the name: .profile stays
    // whole and the dot in my.dir is ignored. Of several dots the last one decides, so a.b.c loses
    // only .c.
    const PathCase cases[] = {
        {u".profile", u".profile"},
        {u"a.b.c", u"a.b"},
        {u"noext", u"noext"},
        {u"/my.dir/file", u"/my.dir/file"},
        {u"/a.b/c.bin", u"/a.b/c"},
        {u"file.", u"file"},
        {u"", u""},
        {u"dir/a.b\\c", u"dir/a"}, // a backslash is no separator
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(File::RemoveExtension(WString(c.input)), WString(c.expected))
            << WString(c.input).ToNarrow().GetString() << " gave "
            << File::RemoveExtension(WString(c.input)).ToNarrow().GetString();
    }
}

TEST(FilePathTest, GetFolder)
{
    // Without a slash the input comes back unchanged rather than empty, so the result need not be
    // a folder: name.bin yields name.bin.
    const PathCase cases[] = {
        {u"/opt/app/fw.bin", u"/opt/app"},
        {u"dir/sub\\f", u"dir"},
        {u"dir\\sub/f", u"dir\\sub"},
        {u"name.bin", u"name.bin"},
        {u"dir/", u"dir"},
        {u"C:\\data\\a.bin", u"C:\\data\\a.bin"},
        {u"", u""},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(File::GetFolder(WString(c.input)), WString(c.expected));
    }
}

TEST(FilePathTest, GetFileName)
{
    // When nothing follows the last slash, as in dir/, the whole input is returned and not an
    // empty name.
    const PathCase cases[] = {
        {u"dir/sub\\file.txt", u"sub\\file.txt"},
        {u"dir\\sub/file.txt", u"file.txt"},
        {u"dir/", u"dir/"},
        {u"name", u"name"},
        {u"/abs/x.png", u"x.png"},
        {u"", u""},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(File::GetFileName(WString(c.input)), WString(c.expected));
    }
}

TEST(FilePathTest, HasTrailingSeparator)
{
    EXPECT_TRUE(File::HasTrailingSeparator(WString(u"/opt/")));
    EXPECT_FALSE(File::HasTrailingSeparator(WString(u"/opt")));
    // Matches JoinPath, which still adds a slash after a folder ending in a backslash.
    EXPECT_FALSE(File::HasTrailingSeparator(WString(u"dir\\")));
    EXPECT_FALSE(File::HasTrailingSeparator(WString()));
}

TEST(FilePathTest, JoinPath)
{
    struct Case {
        const char16_t* folder;
        const char16_t* name;
        const char16_t* expected;
    };
    // An empty folder yields the name alone; a slash put in front would turn a relative name into
    // one at the root. The root itself already ends in a slash and gets no second one.
    const Case cases[] = {
        {u"/opt/app", u"fw.bin", u"/opt/app/fw.bin"},
        {u"/opt/app/", u"fw.bin", u"/opt/app/fw.bin"},
        {u"", u"fw.bin", u"fw.bin"},
        {u"/", u"fw.bin", u"/fw.bin"},
        {u"dir", u"a\\b.bin", u"dir/a\\b.bin"},
        {u"dir\\", u"x", u"dir\\/x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(File::JoinPath(WString(c.folder), WString(c.name)), WString(c.expected))
            << WString(c.folder).ToNarrow().GetString() << " + " << WString(c.name).ToNarrow().GetString();
    }
}

} // namespace
