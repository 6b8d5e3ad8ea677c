#include "Platform/File.h"
#include "Platform/Process.h"

#include <gtest/gtest.h>

#include "Support/FileAccess.h"
#include "Support/TempFolderTest.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace ZEK::Platform;

namespace {

class PlatformFileTest : public ZEK::Testing::TempFolderTest {
protected:
    PlatformFileTest() : TempFolderTest("zek-platform-file") {}
};

// Paths reach the system unchanged: "/" separates folders and a backslash is
// an ordinary character of a name.
TEST_F(PlatformFileTest, BackslashIsPartOfAName)
{
    fs::create_directory(mRoot / "sub");
    WriteText("sub/file.txt", "x");
    WriteText("sub\\file.txt", "backslash");
    EXPECT_EQ(GetPathKind(Path("sub/file.txt")), PathKind::File);
    EXPECT_EQ(GetPathKind(Path("sub")), PathKind::Directory);
    EXPECT_EQ(GetPathKind(Path("sub\\none")), PathKind::Missing);
    EXPECT_EQ(GetPathKind(""), PathKind::Missing);

    const int fd = OpenFile(Path("sub\\file.txt"), false, false, false);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(GetFileLength(fd), 9);
    CloseFile(fd);
    EXPECT_TRUE(MakeDirectory(Path("a\\b")));
    EXPECT_TRUE(fs::is_directory(mRoot / "a\\b"));
    EXPECT_FALSE(fs::exists(mRoot / "a"));
    EXPECT_TRUE(DeleteFile(Path("sub\\file.txt")));
    EXPECT_EQ(ReadText("sub/file.txt"), "x");
}

// A pipe named where a file is expected: opening it returns at once (a
// blocking open would wait for a writer for ever), and it is no regular file.
TEST_F(PlatformFileTest, OpeningAPipeNeverBlocks)
{
    ASSERT_EQ(::mkfifo(Path("pipe.bin").c_str(), 0600), 0);
    EXPECT_FALSE(IsRegularFile(Path("pipe.bin")));
    WriteText("file.bin", "x");
    EXPECT_TRUE(IsRegularFile(Path("file.bin")));
    const int fd = OpenFile(Path("pipe.bin"), false, false, false);
    ASSERT_GE(fd, 0);
    char byte = 0;
    EXPECT_EQ(ReadFile(fd, &byte, 1), 0); // no writer: the end at once
    CloseFile(fd);
}

// Only a regular file opens for reading, at once whatever lies at the path;
// what it is not is told apart, a path too long for the system included.
// The file then reads whole with blocking reads.
TEST_F(PlatformFileTest, OpenRegularFileRefusesAllButARegularFileWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(Path("pipe.bin").c_str(), 0600), 0);
    WriteText("file.bin", "bytes");
    fs::create_directory(mRoot / "folder");
    fs::create_symlink(mRoot / "file.bin", mRoot / "link.bin");
    struct Case {
        std::string path;
        OpenResult result;
    };
    const Case cases[] = {
        {Path("file.bin"), OpenResult::Opened},
        {Path("link.bin"), OpenResult::Opened},
        {Path("pipe.bin"), OpenResult::NotAFile},
        {Path("folder"), OpenResult::NotAFile},
        {"/dev/zero", OpenResult::NotAFile},
        {Path("missing.bin"), OpenResult::Missing},
        {Path("file.bin/inside"), OpenResult::Missing},
        {Path(std::string(300, 'n')), OpenResult::NameTooLong},
        {"/" + std::string(5000, 'p'), OpenResult::NameTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 80));
        int descriptor = 99;
        EXPECT_EQ(OpenRegularFile(c.path, descriptor), c.result);
        if (c.result != OpenResult::Opened) {
            EXPECT_EQ(descriptor, -1);
            continue;
        }
        ASSERT_GE(descriptor, 0);
        char bytes[8] = {};
        EXPECT_EQ(ReadFile(descriptor, bytes, sizeof bytes), 5);
        EXPECT_EQ(std::string(bytes), "bytes");
        CloseFile(descriptor);
    }
}

// A link is followed only when the caller says so: a file the person chose
// is read through it, the program's own files never are. A link that goes
// round in a circle cannot be read either way.
TEST_F(PlatformFileTest, ReadSmallFileFollowsALinkOnlyWhenAsked)
{
    WriteText("sheet.txt", "cells");
    fs::create_symlink(mRoot / "sheet.txt", mRoot / "chosen.txt");
    fs::create_symlink(mRoot / "loop.txt", mRoot / "loop.txt");
    struct Case {
        const char* name;
        LinkRule links;
        SmallFile found;
        const char* bytes;
        const char* problem;
    };
    const Case cases[] = {
        {"chosen.txt", LinkRule::NotFollowed, SmallFile::Link, "", "is a symbolic link"},
        {"chosen.txt", LinkRule::Followed, SmallFile::Read, "cells", ""},
        {"sheet.txt", LinkRule::NotFollowed, SmallFile::Read, "cells", ""},
        {"loop.txt", LinkRule::NotFollowed, SmallFile::Link, "", "is a symbolic link"},
        {"loop.txt", LinkRule::Followed, SmallFile::Unreadable, "", "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.links == LinkRule::Followed ? " followed" : " not followed"));
        std::string bytes = "old";
        std::string problem;
        EXPECT_EQ(ReadSmallFile(Path(c.name), 100, bytes, problem, c.links), c.found);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem);
    }
}

// A replaced file holds exactly the new bytes, with a new file's permissions;
// a replacement that cannot be made leaves what was there and no temporary
// file behind.
TEST_F(PlatformFileTest, ReplaceFileSwapsTheWholeFileOrNothing)
{
    WriteText("a.json", "old, and longer than the new text");
    EXPECT_TRUE(ReplaceFile(Path("a.json"), "new", 3));
    EXPECT_EQ(ReadText("a.json"), "new");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(mRoot / "a.json").permissions(), static_cast<fs::perms>(0666 & ~mask));

    fs::create_directory(mRoot / "folder");
    EXPECT_FALSE(ReplaceFile(Path("folder"), "x", 1));
    EXPECT_TRUE(fs::is_directory(mRoot / "folder"));
    EXPECT_FALSE(ReplaceFile(Path("missing/b.json"), "x", 1));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(mRoot)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.json", "folder"}));
}

// A replacement that fails says which file and why, in the thread's last
// write failure and in errno, and leaves the folder as it was.
TEST_F(PlatformFileTest, AFailedReplacementNamesTheFileAndTheCause)
{
    fs::create_directory(mRoot / "locked");
    WriteText("locked/a.json", "old");
    fs::create_directory(mRoot / "folder");
    WriteText("file", "a file, not a folder");
    struct Case {
        const char* path;
        int error;
    };
    const Case cases[] = {
        {"locked/a.json", EACCES},
        {"file/a.json", ENOTDIR},
        {"missing/a.json", ENOENT},
        {"folder", EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<std::string> before = ZEK::Testing::FolderSnapshot(mRoot / "locked");
        NoteWriteFailure("elsewhere", EIO, true);
        errno = 0;
        bool replaced = true;
        {
            // Root writes anywhere; bound by permissions, a folder of mode
            // 0555 refuses it too.
            const ZEK::Testing::FilePermissionsBind bound;
            fs::permissions(mRoot / "locked", static_cast<fs::perms>(0555));
            replaced = ReplaceFile(Path(c.path), "new", 3);
            fs::permissions(mRoot / "locked", static_cast<fs::perms>(0755));
        }
        EXPECT_FALSE(replaced);
        EXPECT_EQ(errno, c.error);
        const WriteFailure failure = GetLastWriteFailure();
        EXPECT_EQ(failure.path, Path(c.path));
        EXPECT_EQ(failure.error, c.error);
        EXPECT_FALSE(failure.folder);
        EXPECT_EQ(ZEK::Testing::FolderSnapshot(mRoot / "locked"), before);
    }
    EXPECT_TRUE(fs::is_directory(mRoot / "folder"));
    EXPECT_TRUE(fs::is_empty(mRoot / "folder"));
    EXPECT_EQ(ReadText("locked/a.json"), "old");
    EXPECT_EQ(DescribeWriteFailure(GetLastWriteFailure()),
              Path("folder") + " could not be written: a folder has that name");

    ForgetWriteFailure();
    EXPECT_TRUE(GetLastWriteFailure().path.empty());
    EXPECT_EQ(GetLastWriteFailure().error, 0);
}

// The modification times of a folder and of the folders in it, to the
// nanosecond: a file made and removed again in one of them changes its time.
std::vector<std::int64_t> FolderTimes(const fs::path& folder)
{
    std::vector<std::int64_t> times;
    for (const fs::path& path : {folder, folder / "locked", folder / "folder"}) {
        struct stat status{};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        times.push_back(status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec);
    }
    return times;
}

// The check before a replacement fails where the replacement would, naming
// the file and the cause, and leaves the folder as it was either way, its
// time too.
TEST_F(PlatformFileTest, CanReplaceFileFailsWhereAReplacementWouldAndLeavesTheFolderAsItWas)
{
    fs::create_directory(mRoot / "locked");
    fs::permissions(mRoot / "locked", static_cast<fs::perms>(0755));
    WriteText("locked/a.json", "old");
    fs::create_directory(mRoot / "folder");
    WriteText("file", "a file, not a folder");
    struct Case {
        const char* path;
        int error; // 0: it could
    };
    const Case cases[] = {
        {"locked/a.json", EACCES},
        {"file/a.json", ENOTDIR},
        {"missing/a.json", ENOENT},
        {"folder", EISDIR},
        {"a.json", 0},
        {"folder/new.json", 0},
        {"link", 0},
    };
    // A link to a folder is replaced, as the rename replaces it.
    fs::create_directory_symlink(mRoot / "folder", mRoot / "link");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<std::string> before = ZEK::Testing::FolderSnapshot(mRoot);
        const std::vector<std::int64_t> times = FolderTimes(mRoot);
        ForgetWriteFailure();
        bool could = false;
        {
            const ZEK::Testing::FilePermissionsBind bound;
            fs::permissions(mRoot / "locked", static_cast<fs::perms>(0555));
            could = CanReplaceFile(Path(c.path));
            fs::permissions(mRoot / "locked", static_cast<fs::perms>(0755));
        }
        EXPECT_EQ(could, c.error == 0);
        EXPECT_EQ(GetLastWriteFailure().error, c.error);
        EXPECT_EQ(GetLastWriteFailure().path, c.error == 0 ? std::string() : Path(c.path));
        EXPECT_EQ(ZEK::Testing::FolderSnapshot(mRoot), before);
        EXPECT_EQ(FolderTimes(mRoot), times);
    }
    EXPECT_EQ(ReadText("locked/a.json"), "old");
    EXPECT_TRUE(fs::is_empty(mRoot / "folder"));
}

// A folder that cannot be made is named as a folder.
TEST_F(PlatformFileTest, AFolderThatCannotBeMadeIsNoted)
{
    WriteText("file", "x");
    ForgetWriteFailure();
    EXPECT_FALSE(MakePrivateFolders(Path("file/sub")));
    const WriteFailure failure = GetLastWriteFailure();
    EXPECT_EQ(failure.path, Path("file/sub"));
    EXPECT_EQ(failure.error, ENOTDIR);
    EXPECT_TRUE(failure.folder);
    EXPECT_EQ(DescribeWriteFailure(failure),
              "the folder " + Path("file/sub") + " could not be made: a part of the path is a file, not a folder");
}

// The causes a person meets when saving name themselves in words; others
// keep the system's text.
TEST(PlatformFileErrors, CausesAreSaidInWords)
{
    const std::pair<int, const char*> cases[] = {
        {ENOSPC, "no space is left on the device"},
        {EDQUOT, "the disk quota is used up"},
        {EROFS, "the file system is read-only"},
        {EACCES, "permission is denied"},
        {EPERM, "the operation is not permitted (the file or its folder may be immutable or append-only)"},
        {EISDIR, "a folder has that name"},
        {EBADF, "bad file descriptor"},
        {0, "the cause is unknown"},
    };
    for (const auto& [error, words] : cases) {
        EXPECT_EQ(DescribeFileError(error), words) << error;
    }
}

// Temporary files of a writer that ended before its rename are removed;
// those a live writer holds, those of names not asked for and anything not
// named as a temporary file stay.
TEST_F(PlatformFileTest, StaleTemporaryFilesAreRemovedAndLiveOnesKept)
{
    const std::vector<std::string> stale = {".a.json.Ab12Cd", ".b.json.000000", ".a.b.json.zZ9yY8"};
    const std::vector<std::string> kept = {
        "a.json",         ".a.json.Held01", ".a.txt.Ab12Cd", ".a.json.Ab12C",  ".a.json.Ab12Cde",
        ".a.json.Ab-2Cd", "a.json.Ab12Cd",  ".json.Ab12Cd",  ".a.json.Link01", ".a.json.Fold01",
    };
    for (const std::string& name : stale) {
        WriteText(name, "partial");
    }
    for (const std::string& name : kept) {
        WriteText(name, "kept");
    }
    fs::remove(mRoot / ".a.json.Link01");
    fs::create_symlink("a.json", mRoot / ".a.json.Link01");
    fs::remove(mRoot / ".a.json.Fold01");
    fs::create_directory(mRoot / ".a.json.Fold01");
    // A writer that is still at work holds its file locked.
    const int held = ::open(Path(".a.json.Held01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const std::size_t removed =
        RemoveStaleReplacements(mRoot.string(), [](std::string_view name) { return name.ends_with(".json"); });
    ::close(held);
    EXPECT_EQ(removed, stale.size());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(mRoot)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);

    // Once the writer is gone its file is stale too.
    EXPECT_EQ(RemoveStaleReplacements(mRoot.string(), [](std::string_view name) { return name == "a.json"; }), 1u);
    EXPECT_FALSE(fs::exists(mRoot / ".a.json.Held01"));
    EXPECT_EQ(RemoveStaleReplacements(Path("missing"), [](std::string_view) { return true; }), 0u);
}

TEST_F(PlatformFileTest, OpenCreatesOnlyWithCreateAndTruncatesOnlyWithIt)
{
    EXPECT_LT(OpenFile(Path("missing.bin"), true, false, false), 0);

    WriteText("data.bin", "content");
    // Truncate without create leaves the content.
    int fd = OpenFile(Path("data.bin"), true, false, true);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(GetFileLength(fd), 7);
    EXPECT_TRUE(CloseFile(fd));
    // Create without truncate keeps it too; with both it is emptied.
    fd = OpenFile(Path("data.bin"), true, true, false);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(GetFileLength(fd), 7);
    CloseFile(fd);
    fd = OpenFile(Path("data.bin"), true, true, true);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(GetFileLength(fd), 0);
    CloseFile(fd);

    fd = OpenFile(Path("new.bin"), true, true, false);
    ASSERT_GE(fd, 0);
    CloseFile(fd);
    EXPECT_EQ(GetPathKind(Path("new.bin")), PathKind::File);
}

TEST_F(PlatformFileTest, ReadOnlyDescriptorRefusesWrites)
{
    WriteText("ro.bin", "abc");
    const int fd = OpenFile(Path("ro.bin"), false, false, false);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteFile(fd, "x", 1), -1);
    EXPECT_FALSE(TruncateFile(fd, 0));
    CloseFile(fd);
    EXPECT_EQ(ReadText("ro.bin"), "abc");
}

TEST_F(PlatformFileTest, ReadWriteSeekAndTruncate)
{
    const int fd = OpenFile(Path("rw.bin"), true, true, false);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteFile(fd, "hello world", 11), 11);
    EXPECT_EQ(SeekFile(fd, 6, 0), 6);
    char buffer[16] = {};
    EXPECT_EQ(ReadFile(fd, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(SeekFile(fd, -5, 2), 6);
    EXPECT_EQ(SeekFile(fd, 1, 1), 7);
    EXPECT_EQ(SeekFile(fd, -1, 0), -1);
    EXPECT_EQ(SeekFile(fd, 0, 3), -1);
    EXPECT_TRUE(TruncateFile(fd, 5));
    EXPECT_EQ(GetFileLength(fd), 5);
    EXPECT_FALSE(TruncateFile(fd, -1));
    CloseFile(fd);
    EXPECT_EQ(ReadText("rw.bin"), "hello");
}

TEST_F(PlatformFileTest, FolderCreationAndDeletion)
{
    EXPECT_TRUE(MakeDirectory(Path("one")));
    EXPECT_FALSE(MakeDirectory(Path("one")));
    EXPECT_FALSE(MakeDirectory(Path("missing/two")));
    EXPECT_FALSE(MakeDirectory(""));
    EXPECT_EQ(GetPathKind(Path("one")), PathKind::Directory);

    WriteText("gone.txt", "x");
    EXPECT_TRUE(DeleteFile(Path("gone.txt")));
    EXPECT_FALSE(DeleteFile(Path("gone.txt")));
}

struct PatternCase {
    const char* name;
    const char* pattern;
    bool matches;
};

TEST(PlatformPatternTest, WildcardsMatchLikeTheSystemListing)
{
    const PatternCase cases[] = {
        {"font.ttf", "*.ttf", true},
        {"FONT.TTF", "*.ttf", true},
        {"font.ttf.bak", "*.ttf", false},
        {"a.png", "?.png", true},
        {"ab.png", "?.png", false},
        {"noext", "*.*", true},
        {"anything", "*", true},
        {"abc", "a*c", true},
        {"abbbc", "a*b*c", true},
        {"acb", "a*c", false},
        {"abc", "abc", true},
        {"abc", "abcd", false},
        {"", "*", true},
        {"x", "", false},
        {"mississippi", "*sip*", true},
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " / " << c.pattern;
    }
}

TEST_F(PlatformFileTest, ListFilesSkipsFoldersAndAppliesThePattern)
{
    WriteText("a.png", "");
    WriteText("b.PNG", "");
    WriteText("c.txt", "");
    fs::create_directory(mRoot / "folder.png");
    fs::create_directory(mRoot / "sub");
    WriteText("sub/d.png", "");
    fs::create_symlink(mRoot / "sub", mRoot / "link.png");

    std::vector<std::string> names{"stale"};
    ASSERT_EQ(ListFiles(mRoot.string(), "*.png", names), ListResult::Ok);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.PNG"}));

    ASSERT_EQ(ListFiles(mRoot.string(), "sub/*.png", names), ListResult::Ok);
    EXPECT_EQ(names, (std::vector<std::string>{"d.png"}));
    // A backslash in the pattern belongs to the name pattern.
    WriteText("sub\\e.png", "");
    ASSERT_EQ(ListFiles(mRoot.string(), "sub\\*.png", names), ListResult::Ok);
    EXPECT_EQ(names, (std::vector<std::string>{"sub\\e.png"}));

    ASSERT_EQ(ListFiles(mRoot.string(), "*.none", names), ListResult::Ok);
    EXPECT_TRUE(names.empty());

    EXPECT_EQ(ListFiles(Path("c.txt"), "*", names), ListResult::NotAFolder);
    EXPECT_EQ(ListFiles(Path("missing"), "*", names), ListResult::NotAFolder);
}

TEST_F(PlatformFileTest, CanonicalPathResolvesLinksAndDots)
{
    fs::create_directory(mRoot / "real");
    WriteText("real/file.txt", "x");
    fs::create_symlink(mRoot / "real", mRoot / "alias");
    const std::string canonical = fs::canonical(mRoot / "real" / "file.txt").string();

    EXPECT_EQ(GetCanonicalPath(Path("real/file.txt")), canonical);
    EXPECT_EQ(GetCanonicalPath(Path("alias/../real/file.txt")), canonical);
    EXPECT_EQ(GetCanonicalPath(Path("alias\\..\\real\\file.txt")), "");
    EXPECT_EQ(GetCanonicalPath(Path("alias/file.txt")), canonical);
    EXPECT_EQ(GetCanonicalPath(Path("real/none.txt")), "");
    EXPECT_EQ(GetCanonicalPath(""), "");
}

TEST(PlatformProcessTest, ExecutableFolderHoldsTheRunningProgram)
{
    const std::string path = GetExecutablePath();
    const std::string folder = GetExecutableFolder();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path), fs::canonical("/proc/self/exe"));
    EXPECT_EQ(folder, fs::path(path).parent_path().string());
    EXPECT_NE(folder.back(), '/');
}

} // namespace
