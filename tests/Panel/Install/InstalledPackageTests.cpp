// The Debian package that scripts/package.sh made (the one .deb in
// ZEK_PACKAGE_FOLDER), as a person's package manager and desktop meet it:
// its control fields, the tree it unpacks to (programs, manual pages, desktop
// entry, icons, metainfo, device rule, documents) checked by the desktop's own validators
// and lintian, its copyright file against the libraries compiled in, the
// installed program run against the simulated device (also with its window,
// on an X server of the test's own, started as its desktop entry starts it),
// and an install and purge by dpkg into an empty root.
#include <gtest/gtest.h>

#include "Platform/Devices/DeviceIds.h"
#include "Platform/Process.h"
#include "Platform/Version.h"
#include "Platform/Window/StartupProbe/StartupMessages.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/Xvfb.h"
#include "Support/UpdaterRun.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Xlib last: its macros (None, Bool, Status, True) break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using ZEK::Platform::ProcessResult;

const std::string kId = ZEK_DESKTOP_ID;
const std::string kName = ZEK_PACKAGE_NAME;

// Bounds a tool or program that hangs; each returns as soon as it is done.
constexpr std::int32_t kDeadlineMs = 300'000;

ProcessResult RunTool(const std::vector<std::string>& arguments)
{
    ZEK::Platform::RunOptions options;
    options.captureOutput = true;
    options.timeoutMilliseconds = kDeadlineMs;
    return ZEK::Platform::RunProcess(arguments, options);
}

std::string Describe(const std::vector<std::string>& arguments, const ProcessResult& result)
{
    std::string text;
    for (const std::string& argument : arguments) {
        text += argument + " ";
    }
    return text + "ended with " + std::to_string(result.exitCode) + " " + result.error + "\n" + result.output;
}

// The lines "key=value" of a desktop entry's group, by key.
std::map<std::string, std::string> ReadDesktopEntry(const fs::path& path)
{
    std::map<std::string, std::string> entries;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && !line.starts_with("#")) {
            entries[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return entries;
}

// The width and height a PNG file's header declares; 0 x 0 for no PNG.
std::pair<std::uint32_t, std::uint32_t> PngSize(const fs::path& path)
{
    const std::vector<char> bytes = ZEK::Testing::ReadAll(path);
    if (bytes.size() < 24 || std::string(bytes.data() + 1, 3) != "PNG") {
        return {0, 0};
    }
    auto read = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        }
        return value;
    };
    return {read(16), read(20)};
}

// A paragraph of a machine-readable copyright file (deb822): each field's
// value by its name, the lines of a value joined by newlines, a continuation
// line without its leading blank and " ." as an empty line.
using Paragraph = std::map<std::string, std::string>;

std::vector<Paragraph> ReadCopyrightFile(const fs::path& path)
{
    std::vector<Paragraph> paragraphs;
    std::ifstream in(path);
    std::string line;
    std::string field;
    bool inParagraph = false;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t") == std::string::npos) {
            inParagraph = false;
            continue;
        }
        if (!inParagraph) {
            paragraphs.emplace_back();
            inParagraph = true;
        }
        std::string& value = paragraphs.back()[field];
        if (line[0] == ' ' || line[0] == '\t') {
            value += "\n" + (line == " ." ? std::string() : line.substr(1));
        } else if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
            field = line.substr(0, colon);
            const std::size_t text = line.find_first_not_of(' ', colon + 1);
            paragraphs.back()[field] = text == std::string::npos ? std::string() : line.substr(text);
        }
    }
    return paragraphs;
}

// The words of text, each followed by one blank: texts that differ only in
// where their lines break or how far they are indented give the same words.
std::string Words(const std::string& text)
{
    std::istringstream in(text);
    std::string words;
    for (std::string word; in >> word;) {
        words += word + " ";
    }
    return words;
}

// The lines of a field's value, each as its words.
std::set<std::string> LinesOf(const std::string& value)
{
    std::set<std::string> lines;
    std::istringstream in(value);
    for (std::string line; std::getline(in, line);) {
        if (!Words(line).empty()) {
            lines.insert(Words(line));
        }
    }
    return lines;
}

// The Files paragraph that applies to a file: the last one with a pattern
// that matches says matches.
template <class Matches>
const Paragraph* ParagraphFor(const std::vector<Paragraph>& paragraphs, const Matches& matches)
{
    const Paragraph* found = nullptr;
    for (const Paragraph& paragraph : paragraphs) {
        const auto files = paragraph.find("Files");
        if (files == paragraph.end()) {
            continue;
        }
        std::istringstream patterns(files->second);
        for (std::string pattern; patterns >> pattern;) {
            if (matches(pattern)) {
                found = &paragraph;
            }
        }
    }
    return found;
}

// The text of a license by its short name: of the stand-alone License
// paragraph, or of a Files paragraph that gives it under the name; empty
// for none.
std::string LicenseText(const std::vector<Paragraph>& paragraphs, const std::string& name)
{
    for (const Paragraph& paragraph : paragraphs) {
        const auto license = paragraph.find("License");
        if (license != paragraph.end() && license->second.starts_with(name + "\n")) {
            return license->second.substr(name.size() + 1);
        }
    }
    return {};
}

// A field's value; empty when the paragraph has no such field.
std::string FieldOf(const Paragraph& paragraph, const std::string& name)
{
    const auto found = paragraph.find(name);
    return found != paragraph.end() ? found->second : std::string();
}

class InstalledPackage : public ::testing::Test {
protected:
    // The package, unpacked once for all tests.
    static void SetUpTestSuite()
    {
        sPackages.clear();
        sUnpacked = {};
        for (const auto& entry : fs::directory_iterator(ZEK_PACKAGE_FOLDER)) {
            if (entry.path().extension() == ".deb") {
                sPackages.push_back(entry.path());
            }
        }
        sFolder = fs::temp_directory_path() / ("installed-package-" + std::to_string(::getpid()));
        fs::remove_all(sFolder);
        fs::create_directories(sFolder / "unpacked");
        if (sPackages.size() == 1) {
            sUnpacked = RunTool({"dpkg-deb", "-x", sPackages[0].string(), (sFolder / "unpacked").string()});
        }
    }
    static void TearDownTestSuite() { fs::remove_all(sFolder); }

    void SetUp() override
    {
        ASSERT_EQ(sPackages.size(), 1u) << "one package in " << ZEK_PACKAGE_FOLDER << " (scripts/package.sh makes it)";
        ASSERT_TRUE(sUnpacked.Succeeded()) << sUnpacked.error;
    }

    static const fs::path& Package() { return sPackages[0]; }
    static fs::path Unpacked() { return sFolder / "unpacked"; }
    static fs::path Folder() { return sFolder; }

    // A control field of the package.
    static std::string Field(const std::string& name)
    {
        const ProcessResult result = RunTool({"dpkg-deb", "-f", Package().string(), name});
        std::string value = result.output;
        while (!value.empty() && value.back() == '\n') {
            value.pop_back();
        }
        return value;
    }

    // The exit code of the program at program with the simulator set to
    // device, asked for the device's state: of the image it is given, or
    // without one, of its default image.
    static int DeviceState(const fs::path& program, const std::string& device, bool withImage = true)
    {
        const fs::path image = Folder() / "image.bin";
        ZEK::Testing::WriteTestImage(image);
        std::vector<std::string> arguments = {"-RETURN_UPDATE_MODE_STATUS"};
        if (withImage) {
            arguments.push_back("-ABSOLUTE_FIRMWARE_FILE_PATH=" + image.string());
        }
        ZEK::Testing::UpdaterRun run(program, Folder() / "runs", "run", device, arguments, false);
        const int code = run.WaitForExit(std::chrono::milliseconds(kDeadlineMs));
        if (code < 0 || !run.Output().empty()) {
            ADD_FAILURE() << device << ": output '" << run.Output() << "', errors:\n" << run.ErrorOutput();
        }
        return code;
    }

private:
    static inline std::vector<fs::path> sPackages;
    static inline fs::path sFolder;
    static inline ProcessResult sUnpacked;
};

TEST_F(InstalledPackage, TheControlFieldsNameTheProgramItsVersionAndTheLibrariesItLoads)
{
    EXPECT_EQ(Field("Package"), kName);
    EXPECT_EQ(Field("Version"), ZEK::Platform::GetVersionInfo().productVersion);
    EXPECT_EQ(Field("Architecture") + "\n", RunTool({"dpkg", "--print-architecture"}).output);
    // dpkg-shlibdeps found the shared libraries the executable and its text
    // engine load.
    const std::string depends = Field("Depends");
    for (const char* library : {"libc6", "libsdl2-2.0-0", "libcairo2", "libpango-1.0-0", "libudev1", "libasound2"}) {
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    }
    EXPECT_NE(Field("Recommends").find("zenity"), std::string::npos);
}

TEST_F(InstalledPackage, HoldsTheProgramAndWhatTheDesktopAndUdevLookFor)
{
    const fs::path usr = Unpacked() / "usr";
    const fs::path program = usr / "bin" / kName;
    struct stat info{};
    ASSERT_EQ(::stat(program.c_str(), &info), 0) << program;
    EXPECT_TRUE(S_ISREG(info.st_mode) && (info.st_mode & 0111) == 0111) << std::oct << info.st_mode;
    EXPECT_TRUE(fs::is_directory(usr / "share" / kName));

    for (const fs::path& file : {
             usr / "share/applications" / (kId + ".desktop"),
             usr / "share/metainfo" / (kId + ".metainfo.xml"),
             usr / "share/icons/hicolor/scalable/apps" / (kId + ".svg"),
             usr / "lib/udev/rules.d/70-firmware-updater.rules",
             usr / "lib" / kName / "libzek-text-engine.so",
             usr / "share/doc" / kName / "copyright",
             usr / "share/doc" / kName / "changelog.gz",
             usr / "bin/skin-editor",
             usr / "share" / kName / "Framework.Skinning.appskin",
         }) {
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    }
    // Each PNG icon is of the size its folder names.
    for (std::uint32_t size : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u}) {
        const std::string sizes = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = usr / "share/icons/hicolor" / sizes / "apps" / (kId + ".png");
        EXPECT_EQ(PngSize(icon), std::make_pair(size, size)) << icon;
    }
}

TEST_F(InstalledPackage, TheDeviceRuleGivesTheDesktopsUserTheBootLoadersHidNode)
{
    char ids[64];
    std::snprintf(ids, sizeof ids, "ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\"",
                  ZEK::Platform::kDefaultVendorId, ZEK::Platform::kDefaultBootProductId);
    const std::string rules = ZEK::Testing::ReadText(Unpacked() / "usr/lib/udev/rules.d/70-firmware-updater.rules");
    std::istringstream lines(rules);
    std::string line;
    int matching = 0;
    while (std::getline(lines, line)) {
        if (!line.empty() && !line.starts_with("#")) {
            EXPECT_TRUE(line.starts_with("SUBSYSTEM==\"hidraw\"")) << line;
            EXPECT_NE(line.find(ids), std::string::npos) << line;
            EXPECT_NE(line.find("TAG+=\"uaccess\""), std::string::npos) << line;
            ++matching;
        }
    }
    EXPECT_EQ(matching, 1) << rules;
}

TEST_F(InstalledPackage, TheDesktopEntryStartsTheInstalledProgramWithItsIconAndWindowClass)
{
    const fs::path entry = Unpacked() / "usr/share/applications" / (kId + ".desktop");
    const ProcessResult valid = RunTool({"desktop-file-validate", entry.string()});
    EXPECT_TRUE(valid.Succeeded() && valid.output.empty()) << Describe({"desktop-file-validate"}, valid);

    std::map<std::string, std::string> keys = ReadDesktopEntry(entry);
    EXPECT_EQ(keys["Exec"], kName);
    EXPECT_TRUE(fs::is_regular_file(Unpacked() / "usr/bin" / keys["Exec"]));
    EXPECT_EQ(keys["Icon"], kId);
    EXPECT_EQ(keys["StartupWMClass"], kId);
    for (const char* key : {"Name", "GenericName", "Comment"}) {
        EXPECT_FALSE(keys[key].empty()) << key;
        EXPECT_FALSE(keys[std::string(key) + "[de]"].empty()) << key << "[de]";
        EXPECT_NE(keys[key], keys[std::string(key) + "[de]"]) << key;
    }
}

TEST_F(InstalledPackage, TheMetainfoValidatesAndNamesTheDesktopEntry)
{
    const fs::path metainfo = Unpacked() / "usr/share/metainfo" / (kId + ".metainfo.xml");
    const std::vector<std::string> validate = {"appstreamcli", "validate", "--no-net", "--strict", metainfo.string()};
    const ProcessResult valid = RunTool(validate);
    EXPECT_TRUE(valid.Succeeded()) << Describe(validate, valid);
    const std::string text = ZEK::Testing::ReadText(metainfo);
    EXPECT_NE(text.find("<launchable type=\"desktop-id\">" + kId + ".desktop</launchable>"), std::string::npos);
    EXPECT_NE(text.find("<release version=\"" + std::string(ZEK::Platform::GetVersionInfo().productVersion)),
              std::string::npos);
}

TEST_F(InstalledPackage, LintianFindsNoErrorNoWarningAndNoFaultOfTheManualPages)
{
    const std::vector<std::string> lintian = {"lintian", "--fail-on", "error,warning", "--allow-root",
                                              Package().string()};
    const ProcessResult result = RunTool(lintian);
    EXPECT_TRUE(result.Succeeded()) << Describe(lintian, result);
    // "no-manual-page", and the "manpage-..." tags of a page man reads badly.
    for (const char* tag : {"no-manual-page", "manpage-"}) {
        EXPECT_EQ(result.output.find(tag), std::string::npos) << Describe(lintian, result);
    }
}

// Each program's page, compressed where man looks for it, is formatted by man
// without a warning and names the program and what it takes.
TEST_F(InstalledPackage, EachProgramHasAManualPageThatManFormats)
{
    const struct {
        std::string program;
        std::vector<std::string> taken;
    } pages[] = {
        {kName, {"-ABSOLUTE_FIRMWARE_FILE_PATH=PATH", "-SILENT", "-RETURN_UPDATE_MODE_STATUS", "EXIT STATUS"}},
        {"skin-editor", {"--window NAME", "--help", "ZEK_SKIN_SOURCE_FOLDER", "EXIT STATUS"}},
    };
    for (const auto& page : pages) {
        const fs::path file = Unpacked() / "usr/share/man/man1" / (page.program + ".1.gz");
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_TRUE(fs::is_regular_file(Unpacked() / "usr/bin" / page.program)) << page.program;
        const std::vector<std::string> gzip = {"gzip", "--test", file.string()};
        const ProcessResult compressed = RunTool(gzip);
        EXPECT_TRUE(compressed.Succeeded()) << Describe(gzip, compressed);

        // Plain text of a fixed width, hyphens as typed; the warnings alone
        // on standard output for the second run.
        const std::vector<std::string> man = {"env", "LC_ALL=C.UTF-8", "MANWIDTH=80", "man",        "--warnings",
                                              "-E",  "ascii",          "-l",          file.string()};
        const ProcessResult formatted = RunTool(man);
        ASSERT_TRUE(formatted.Succeeded()) << Describe(man, formatted);
        EXPECT_NE(formatted.output.find("NAME\n       " + page.program + " - "), std::string::npos) << formatted.output;
        for (const std::string& text : page.taken) {
            EXPECT_NE(formatted.output.find(text), std::string::npos) << text << " in\n" << formatted.output;
        }
        std::vector<std::string> warnings = {"sh", "-c", "\"$@\" 2>&1 >/dev/null", "sh"};
        warnings.insert(warnings.end(), man.begin(), man.end());
        const ProcessResult warned = RunTool(warnings);
        EXPECT_TRUE(warned.Succeeded() && warned.output.empty()) << Describe(warnings, warned);
    }
}

TEST_F(InstalledPackage, TheUnpackedProgramReportsTheSimulatedDevicesState)
{
    const struct {
        const char* device;
        int exitCode;
    } cases[] = {
        {"mode=absent", 1},
        {"mode=update", 3},
        {"mode=normal;version=5.3", 4},
        {"mode=normal;version=5.2", 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceState(Unpacked() / "usr/bin" / kName, c.device), c.exitCode) << c.device;
    }
}

TEST_F(InstalledPackage, TheInstalledProgramLooksForItsDefaultImageInItsDataFolder)
{
    const fs::path program = Unpacked() / "usr/bin" / kName;
    const fs::path image = Unpacked() / "usr/share" / kName / "VX31_Update_0053_0003.bin";
    // No image there: the image cannot be sent, whatever the device.
    EXPECT_EQ(DeviceState(program, "mode=update", false), 7);
    ZEK::Testing::WriteTestImage(image);
    EXPECT_EQ(DeviceState(program, "mode=update", false), 3);
    fs::remove(image);
}

// Every header from outside the source tree that the package's programs were
// compiled with (the build's own record of the headers each object read)
// comes from a Debian package. A library whose package brings a shared
// object is loaded, not compiled in; so are the compiler's own headers, and
// the kernel's and the X protocol's declarations. Any other (a header-only
// library) is compiled into the programs: its files have a paragraph of
// their own in the package's copyright file that names every holder and the
// license that the library's own Debian copyright file gives them, with the
// license's whole text; and every such paragraph covers a header compiled in.
TEST_F(InstalledPackage, TheCopyrightFileGivesTheNoticeOfEveryLibraryCompiledIn)
{
    const std::vector<std::string> deps = {"ninja", "-C", ZEK_PACKAGE_FOLDER, "-t", "deps"};
    const ProcessResult read = RunTool(deps);
    ASSERT_TRUE(read.Succeeded()) << Describe(deps, read);
    // The source tree the package was built from, as its build tree's cache
    // names it.
    std::string source;
    std::istringstream cache(ZEK::Testing::ReadText(fs::path(ZEK_PACKAGE_FOLDER) / "CMakeCache.txt"));
    for (std::string line; std::getline(cache, line);) {
        if (line.starts_with("CMAKE_HOME_DIRECTORY:INTERNAL=")) {
            source = fs::weakly_canonical(line.substr(line.find('=') + 1)).string() + "/";
        }
    }
    ASSERT_FALSE(source.empty());
    const std::string build = fs::weakly_canonical(ZEK_PACKAGE_FOLDER).string() + "/";
    std::set<std::string> headers;
    std::istringstream lines(read.output);
    for (std::string line; std::getline(lines, line);) {
        const std::string path = line.starts_with("    /") ? fs::weakly_canonical(line.substr(4)).string() : "";
        if (!path.empty() && !path.starts_with(source) && !path.starts_with(build)) {
            headers.insert(path);
        }
    }
    ASSERT_FALSE(headers.empty()) << Describe(deps, read);

    std::vector<std::string> search = {"dpkg", "--search"};
    search.insert(search.end(), headers.begin(), headers.end());
    std::map<std::string, std::string> owners;
    std::istringstream found(RunTool(search).output);
    for (std::string line; std::getline(found, line);) {
        const std::size_t colon = line.find(": /");
        if (colon != std::string::npos && !line.starts_with("diversion ")) {
            const std::string package = line.substr(0, line.find_first_of(",:"));
            owners[line.substr(colon + 2)] = package;
        }
    }
    // The compiler's own headers, and declarations of interfaces whose code
    // is elsewhere (the kernel's, the X protocol's).
    const std::regex notCompiledIn(R"(libclang-common-[0-9]+-dev|libgcc-[0-9]+-dev|linux-libc-dev|x11proto-dev)");
    std::map<std::string, std::vector<std::string>> compiledIn;
    std::map<std::string, bool> bringsLibrary;
    for (const std::string& header : headers) {
        const auto owner = owners.find(header);
        ASSERT_NE(owner, owners.end()) << header << " is from no Debian package";
        const std::string& package = owner->second;
        if (!bringsLibrary.contains(package)) {
            const std::string files = RunTool({"dpkg", "--listfiles", package}).output;
            bringsLibrary[package] = std::regex_search(files, std::regex(R"(/lib[^/\n]*\.so\n)"));
        }
        if (!bringsLibrary[package] && !std::regex_match(package, notCompiledIn)) {
            compiledIn[package].push_back(header);
        }
    }

    const std::vector<Paragraph> ours = ReadCopyrightFile(Unpacked() / "usr/share/doc" / kName / "copyright");
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(FieldOf(ours.front(), "Format"), "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    // The package whose headers each paragraph of ours covers.
    std::map<const Paragraph*, std::string> covering;
    for (const auto& [package, packageHeaders] : compiledIn) {
        SCOPED_TRACE(package);
        const std::vector<Paragraph> theirs = ReadCopyrightFile(fs::path("/usr/share/doc") / package / "copyright");
        ASSERT_FALSE(theirs.empty()) << "no copyright file of " << package;
        for (const std::string& header : packageHeaders) {
            SCOPED_TRACE(header);
            const std::string underInclude = header.starts_with("/usr/include/") ? header.substr(13) : header.substr(1);
            const Paragraph* own = ParagraphFor(ours, [&](const std::string& pattern) {
                return pattern != "*" && ::fnmatch(pattern.c_str(), underInclude.c_str(), 0) == 0;
            });
            // Debian names a file by its path in the library's source tree,
            // with which the installed path ends.
            const Paragraph* given = ParagraphFor(theirs, [&](const std::string& pattern) {
                return pattern == "*" || ::fnmatch(("*/" + pattern).c_str(), header.c_str(), 0) == 0;
            });
            ASSERT_NE(own, nullptr) << "no paragraph of the package's copyright file covers it";
            ASSERT_NE(given, nullptr) << "no paragraph of the copyright file of " << package << " covers it";
            covering[own] = package;
            const std::set<std::string> holders = LinesOf(FieldOf(*own, "Copyright"));
            for (const std::string& holder : LinesOf(FieldOf(*given, "Copyright"))) {
                EXPECT_TRUE(holders.contains(holder)) << holder << " in " << FieldOf(*own, "Copyright");
            }
            EXPECT_EQ(FieldOf(*own, "License"), FieldOf(*given, "License"));
        }
    }
    for (const Paragraph& paragraph : ours) {
        const std::string files = FieldOf(paragraph, "Files");
        if (files.empty()) {
            continue;
        }
        SCOPED_TRACE(files);
        const auto library = covering.find(&paragraph);
        EXPECT_TRUE(files == "*" || library != covering.end()) << "covers no header compiled in";
        EXPECT_FALSE(FieldOf(paragraph, "Copyright").empty());
        const std::string license = FieldOf(paragraph, "License");
        const std::string name = license.substr(0, license.find('\n'));
        const std::string text =
            license.find('\n') != std::string::npos ? license.substr(name.size() + 1) : LicenseText(ours, name);
        EXPECT_FALSE(Words(text).empty()) << "no text of the license " << name;
        if (library != covering.end()) {
            const std::vector<Paragraph> theirs =
                ReadCopyrightFile(fs::path("/usr/share/doc") / library->second / "copyright");
            EXPECT_EQ(Words(text), Words(LicenseText(theirs, name))) << "the text " << library->second << " gives";
        }
    }
}

// Started as the desktop starts it from its entry (StartupNotify=true: with
// DESKTOP_STARTUP_ID set), the unpacked program ends the desktop's start-up
// feedback once its window is on the screen: the "remove" message for that
// id, put together from its pieces on the root window of an X server of the
// test's own, comes while the program's window (of the entry's window class)
// is mapped.
TEST_F(InstalledPackage, StartedFromItsDesktopEntryTheProgramEndsTheStartupFeedbackOnceItsWindowShows)
{
    const fs::path entry = Unpacked() / "usr/share/applications" / (kId + ".desktop");
    EXPECT_EQ(ReadDesktopEntry(entry)["StartupNotify"], "true");
    ZEK::Test::XvfbServer server;
    const std::string serving = server.Start();
    ASSERT_EQ(serving, "");
    ZEK::Test::XConnection x;
    Display* display = x;
    XSelectInput(display, x.Root(), PropertyChangeMask);
    ZEK::Test::Sync(display);
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);

    const std::string id = kName + "-4242-desktop_TIME0";
    ZEK::Testing::UpdaterRun run(Unpacked() / "usr/bin" / kName, Folder() / "runs", "startup",
                                 "mode=normal;version=5.3", {}, true, {}, {"DESKTOP_STARTUP_ID=" + id});
    ZEK::Testing::StartupMessageAssembler assembler;
    std::optional<std::string> message;
    // Bounds a program that never sends it; the message comes as soon as the
    // window shows.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    XEvent event;
    while (!message) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ZEK::Test::NextEvent(display, event, left)) {
            break;
        }
        if (event.type == ClientMessage && event.xclient.format == 8 &&
            (event.xclient.message_type == begin || event.xclient.message_type == more)) {
            message = assembler.Add(event.xclient.window, event.xclient.message_type == begin,
                                    std::string_view(event.xclient.data.b, sizeof event.xclient.data.b));
        }
    }
    ASSERT_TRUE(message) << "no start-up message within 60 s; errors:\n" << run.ErrorOutput();
    const ZEK::Testing::StartupMessage read = ZEK::Testing::ReadStartupMessage(*message);
    EXPECT_EQ(read.type, "remove") << *message;
    EXPECT_EQ(read.values, (std::map<std::string, std::string>{{"ID", id}})) << *message;
    // A window that goes meanwhile (the splash screen's) is an error of the
    // walk, not of the test.
    const ZEK::Test::XErrorTrap trap(display);
    const ZEK::Test::XWindowId window = ZEK::Test::FindWindowBelow(display, x.Root(), [&](ZEK::Test::XWindowId w) {
        XClassHint hint{};
        const bool named = XGetClassHint(display, w, &hint) && hint.res_class && kId == hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
        return named && ZEK::Test::IsWindowViewable(display, w);
    });
    EXPECT_NE(window, 0u) << "the program's window is not on the screen";
    run.Signal(SIGTERM);
    EXPECT_GE(run.WaitForExit(std::chrono::milliseconds(kDeadlineMs)), 0) << run.ErrorOutput();
}

// The files under a folder, by their paths relative to it.
std::set<std::string> FilesUnder(const fs::path& folder)
{
    std::set<std::string> files;
    if (fs::is_directory(folder)) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_directory()) {
                files.insert(fs::relative(entry.path(), folder).string());
            }
        }
    }
    return files;
}

// The package's build tree put under another prefix by "cmake --install", as
// the README says: with all built, the package's files; with only the updater
// built (what scripts/run.sh builds), the updater's, and a line that names
// the skin editor as not built. The editor's built files are set aside for
// that and put back.
TEST_F(InstalledPackage, CmakeInstallPutsTheBuiltFilesUnderAnotherPrefix)
{
    const fs::path tree = ZEK_PACKAGE_FOLDER;
    const std::set<std::string> packaged = FilesUnder(Unpacked() / "usr");
    const std::vector<std::string> editorFiles = {"bin/skin-editor", "share/man/man1/skin-editor.1.gz",
                                                  "share/" + kName + "/Framework.Skinning.appskin"};
    for (const std::string& file : editorFiles) {
        ASSERT_EQ(packaged.count(file), 1u) << file;
    }
    const std::vector<fs::path> built = {tree / "Tools/SkinEditor/skin-editor",
                                         tree / "Tools/SkinEditor/skin-editor.1.gz",
                                         tree / "EditorSkin/Framework.Skinning.appskin"};
    struct Case {
        const char* name;
        bool editorBuilt;
    };
    for (const Case& c : {Case{"all built", true}, Case{"only the updater built", false}}) {
        SCOPED_TRACE(c.name);
        struct SetAside {
            std::vector<fs::path> files;
            ~SetAside()
            {
                for (const fs::path& file : files) {
                    fs::rename(fs::path(file) += ".aside", file);
                }
            }
        } aside;
        if (!c.editorBuilt) {
            for (const fs::path& file : built) {
                ASSERT_TRUE(fs::is_regular_file(file)) << file;
                fs::rename(file, fs::path(file) += ".aside");
                aside.files.push_back(file);
            }
        }
        const fs::path prefix = Folder() / (c.editorBuilt ? "prefix-all" : "prefix-updater");
        const std::vector<std::string> install = {"cmake", "--install", tree.string(), "--prefix", prefix.string()};
        const ProcessResult result = RunTool(install);
        ASSERT_TRUE(result.Succeeded()) << Describe(install, result);
        std::set<std::string> expected = packaged;
        if (!c.editorBuilt) {
            for (const std::string& file : editorFiles) {
                expected.erase(file);
            }
        }
        EXPECT_EQ(FilesUnder(prefix), expected);
        EXPECT_EQ(result.output.find("Not installed: skin-editor, not built") != std::string::npos, !c.editorBuilt)
            << result.output;
    }
}

// dpkg installs into another root as root only (it owns the files to root).
TEST_F(InstalledPackage, DpkgInstallsItIntoAnEmptyRootWhereItRunsAndPurgesItAgain)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "dpkg --root needs root";
    }
    const fs::path root = Folder() / "root";
    for (const char* folder : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"}) {
        fs::create_directories(root / folder);
    }
    std::ofstream(root / "var/lib/dpkg/status").close();
    // Maintainer scripts run outside the root (it holds no shell), told the
    // root by DPKG_ROOT; the package's dependencies are the host's.
    const std::vector<std::string> dpkg = {"dpkg", "--root=" + root.string(), "--force-script-chrootless",
                                           "--force-depends", "--log=/dev/null"};
    auto command = [&](std::vector<std::string> action) {
        action.insert(action.begin(), dpkg.begin(), dpkg.end());
        const ProcessResult result = RunTool(action);
        EXPECT_TRUE(result.Succeeded()) << Describe(action, result);
        return result;
    };

    command({"--install", Package().string()});
    EXPECT_TRUE(fs::is_directory(root / "usr/share" / kName));
    EXPECT_NE(command({"--status", kName}).output.find("\nStatus: install ok installed\n"), std::string::npos);
    EXPECT_EQ(DeviceState(root / "usr/bin" / kName, "mode=update"), 3);

    command({"--purge", kName});
    EXPECT_FALSE(fs::exists(root / "usr/bin" / kName));
    EXPECT_FALSE(fs::exists(root / "usr/lib/udev/rules.d/70-firmware-updater.rules"));
    EXPECT_FALSE(fs::exists(root / "usr/share/applications" / (kId + ".desktop")));
}

} // namespace
