/*
 * Shows a SimulatedDevice to the system's device listing through a umockdev test bed, and runs the
 * program again as a child with umockdev preloaded. After Attach, a thread polls the device; Sync
 * compares its generation with the one shown and, when they differ, hides the old USB and HID
 * entries and shows new ones. In update mode a ReportStreamServer is given the test bed's end of
 * the hidraw node. The shown state and the name counter are guarded by mMutex, which callers of
 * Sync, Show and Hide must hold.
 */
#include "DeviceSimulator/TestBed/UmockdevTestBed.h"

#include "DeviceSimulator/ReportStreamServer.h"

#include <umockdev.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>

extern char** environ;

namespace ZEK::DeviceSimulator {
namespace {

constexpr const char* kPreloadLibrary = "libumockdev-preload.so.0";
// Set in the child: a child never starts another one, even when the preload
// library failed to load into it.
constexpr const char* kChildMarker = "ZEK_UMOCKDEV_CHILD";
// A child still running after this long is killed.
constexpr int kChildTimeLimitMs = 100000;
// Used with the node's own number in the dev attribute, for example "245:7" for hidraw7.
constexpr int kHidrawMajor = 245;

// The class holds the test bed as an untyped pointer, so calls into the library go through this
// cast.
UMockdevTestbed* Testbed(void* testbed)
{
    return static_cast<UMockdevTestbed*>(testbed);
}

// Pads to four lower-case digits, as sysfs writes USB identifiers: 0x41 becomes "0041".
std::string Hex4(std::uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", unsigned{value});
    return text;
}

// The path of the first library loaded into this process whose file name
// begins with one of the prefixes, or empty.
std::string LoadedLibrary(std::initializer_list<const char*> prefixes)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // In a maps line the fields before the path contain no slash, so the first slash starts
        // the path. Anonymous mappings have none and are skipped.
        const auto slash = line.find('/');
        if (slash == std::string::npos) {
            continue;
        }
        const std::string path = line.substr(slash);
        const auto name = path.substr(path.rfind('/') + 1);
        for (const char* prefix : prefixes) {
            if (name.starts_with(prefix)) {
                return path;
            }
        }
    }
    return {};
}

} // namespace

// What one appearance of the device put into the test bed. In normal mode only the usb path is
// filled, and Hide skips the empty ones.
struct UmockdevTestBed::Shown {
    std::string usb;
    std::string hid;
    std::string hidraw;
    std::unique_ptr<ReportStreamServer> server;
};

bool InUmockdevEnvironment()
{
    // umockdev's own test answers only once a test bed exists, and keeps its
    // first answer.
    static const bool loaded = !LoadedLibrary({"libumockdev-preload.so"}).empty();
    return loaded;
}

// Runs this same program with the given arguments and collects its standard output and error
// together in output. Returns the child's exit code, or -1 when it could not be started or did not
// exit by itself, for instance after a kill.
int RunSelfInUmockdev(const std::vector<std::string>& arguments, std::string& output)
{
    output.clear();
    if (std::getenv(kChildMarker) != nullptr) {
        output = "already a test bed child; the umockdev preload library did not load";
        return -1;
    }
    std::string preload = kPreloadLibrary;
    // The sanitizer runtime the program carries must stay first.
    if (const std::string runtime = LoadedLibrary({"libasan.so", "libtsan.so"}); !runtime.empty()) {
        preload = runtime + ":" + preload;
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // An inherited LD_PRELOAD is left out, so the child gets exactly one, the value built
        // above.
        if (std::strncmp(*entry, "LD_PRELOAD=", 11) != 0) {
            environment.emplace_back(*entry);
        }
    }
    environment.push_back("LD_PRELOAD=" + preload);
    environment.push_back(std::string(kChildMarker) + "=1");

    std::vector<std::string> argv{"/proc/self/exe"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Pointers are taken only once the string vectors are complete: a later push_back could move
    // the strings and leave the pointers dangling. Both arrays must end with a null pointer.
    std::vector<char*> argvPointers;
    for (auto& a : argv) {
        argvPointers.push_back(a.data());
    }
    argvPointers.push_back(nullptr);
    std::vector<char*> envPointers;
    for (auto& e : environment) {
        envPointers.push_back(e.data());
    }
    envPointers.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec drops both pipe ends in the child, while the copies made by dup2 lack that
    // flag and stay open as its output.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    pid_t child = -1;
    char executable[] = "/proc/self/exe";
    const int spawned = ::posix_spawn(&child, executable, &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return -1;
    }
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kChildTimeLimitMs);
    for (;;) {
        // The time left is worked out anew on each pass, so a child that keeps printing cannot
        // extend its limit. Once it is used up, poll is skipped and the 0 takes the time-out path.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd pfd{pipeFds[0], POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&pfd, 1, static_cast<int>(left.count())) : 0;
        if (ready == 0) {
            ::kill(child, SIGKILL);
            output += "\n[the test bed child was killed after its time limit]\n";
            break;
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::kill(child, SIGKILL);
            break;
        }
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            // A read of 0 means that all write ends are closed, normally because the child has
            // ended.
            output.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    // Reaps the child on the killed paths too, so that no zombie remains.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

UmockdevTestBed::UmockdevTestBed()
{
    // Without the preload library no test bed is made, and the public methods then do nothing or
    // return false.
    if (InUmockdevEnvironment()) {
        mTestbed = umockdev_testbed_new();
    }
}

UmockdevTestBed::~UmockdevTestBed()
{
    // The follower is joined before the lock is taken, because it needs mMutex to finish its
    // round; joining with the lock held could deadlock. Hide still uses the test bed, so the
    // reference is released last.
    mStop = true;
    if (mFollower.joinable()) {
        mFollower.join();
    }
    std::lock_guard lock(mMutex);
    Hide();
    if (mTestbed != nullptr) {
        g_object_unref(Testbed(mTestbed));
    }
}

void UmockdevTestBed::Attach(std::shared_ptr<SimulatedDevice> device)
{
    // Only the first call takes effect, as the running follower marks the object as in use.
    if (!IsValid() || mFollower.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mMutex);
        mDevice = std::move(device);
        // Showing the device before the thread starts means that it is already listed when Attach
        // returns.
        Sync();
    }
    mFollower = std::thread([this] { Follow(); });
}

// The wait releases mMutex while it sleeps, so the follower can carry on and wake it through Sync.
// False means a time-out or that no device is attached.
bool UmockdevTestBed::WaitUntilShown(DeviceMode mode, int timeoutMs)
{
    std::unique_lock lock(mMutex);
    if (!mDevice) {
        return false;
    }
    // A change the follower has not seen yet is shown here at once.
    return mShownChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this, mode] {
        Sync();
        return mShownMode == mode;
    });
}

void UmockdevTestBed::Follow()
{
    while (!mStop) {
        // Asking the device for its presence also lets its timed and file-driven changes happen,
        // so this poll keeps them going when nothing else uses the device.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard lock(mMutex);
        Sync();
    }
}

void UmockdevTestBed::Sync()
{
    const auto presence = mDevice->CurrentPresence();
    // Generations are compared rather than modes: a device that left and came back in the same
    // mode between two looks still gets removed and added again.
    if (presence.generation == mShownGeneration) {
        return;
    }
    Hide();
    Show(presence);
    mShownGeneration = presence.generation;
    mShownMode = presence.mode;
    mShownChanged.notify_all();
}

void UmockdevTestBed::Show(const SimulatedDevice::Presence& presence)
{
    if (presence.mode == DeviceMode::Absent) {
        return;
    }
    auto shown = std::make_unique<Shown>();
    shown->usb = AddUsbDevice(presence.vendorId, presence.productId);
    if (presence.mode == DeviceMode::Update) {
        std::string node;
        shown->hid = AddHidDevice(shown->usb, presence.vendorId, presence.productId, node);
        // Must equal the path AddHidDevice describes: for "/dev/hidraw7" it ends in
        // "/hidraw/hidraw7".
        shown->hidraw = shown->hid + "/hidraw/" + node.substr(node.rfind('/') + 1);
        const int fd = umockdev_testbed_get_dev_fd(Testbed(mTestbed), node.c_str());
        // Without a descriptor the device is still listed, but nothing answers on its node.
        if (fd >= 0) {
            shown->server = std::make_unique<ReportStreamServer>(mDevice, fd);
        }
    }
    mShown = std::move(shown);
}

void UmockdevTestBed::Hide()
{
    if (!mShown) {
        return;
    }
    // The server goes first, while its node still exists; then the entries go from the innermost
    // outwards, so that no parent is removed before its child.
    mShown->server.reset();
    for (const std::string* path : {&mShown->hidraw, &mShown->hid, &mShown->usb}) {
        if (!path->empty()) {
            umockdev_testbed_remove_device(Testbed(mTestbed), path->c_str());
        }
    }
    mShown.reset();
}

std::string UmockdevTestBed::AddUsbDevice(std::uint16_t vendorId, std::uint16_t productId)
{
    // The counter is shared by all names made here and never goes back, so a returning device gets
    // a new name instead of its old one.
    const std::string name = "1-" + std::to_string(mNextNumber++);
    // The two null-terminated lists are the sysfs attributes and then the udev properties. The
    // returned path belongs to the caller and must be freed.
    gchar* path =
        umockdev_testbed_add_device(Testbed(mTestbed), "usb", name.c_str(), nullptr, "idVendor", Hex4(vendorId).c_str(),
                                    "idProduct", Hex4(productId).c_str(), nullptr, "DEVTYPE", "usb_device", nullptr);
    std::string result = path != nullptr ? path : "";
    g_free(path);
    return result;
}

std::string UmockdevTestBed::AddHidDevice(const std::string& usb, std::uint16_t vendorId, std::uint16_t productId,
                                          std::string& node)
{
    const int number = mNextNumber++;
    char hidName[32];
    std::snprintf(hidName, sizeof hidName, "0003:%04X:%04X.%04X", unsigned{vendorId}, unsigned{productId},
                  static_cast<unsigned>(number));
    char hidId[40];
    std::snprintf(hidId, sizeof hidId, "0003:%08X:%08X", unsigned{vendorId}, unsigned{productId});
    gchar* hid =
        umockdev_testbed_add_device(Testbed(mTestbed), "hid", hidName, usb.c_str(), nullptr, "HID_ID", hidId, nullptr);
    std::string hidPath = hid != nullptr ? hid : "";
    g_free(hid);
    if (hidPath.empty()) {
        return {};
    }
    // A node described this way is a pseudo-terminal the test bed can answer.
    const std::string rawName = "hidraw" + std::to_string(number);
    node = "/dev/" + rawName;
    // The P line wants the device path without the leading "/sys", hence the four characters cut
    // off.
    const std::string description =
        "P: " + hidPath.substr(4) + "/hidraw/" + rawName + "\nN: " + rawName + "\nE: DEVNAME=" + node +
        "\nE: SUBSYSTEM=hidraw\nA: dev=" + std::to_string(kHidrawMajor) + ":" + std::to_string(number) + "\n";
    umockdev_testbed_add_from_string(Testbed(mTestbed), description.c_str(), nullptr);
    return hidPath;
}

void UmockdevTestBed::AddOtherDevice(std::uint16_t vendorId, std::uint16_t productId, bool withHid)
{
    if (!IsValid()) {
        return;
    }
    // The lock guards the name counter against the follower. These devices are not recorded in
    // mShown, so Hide leaves them in place when the simulated device changes.
    std::lock_guard lock(mMutex);
    const std::string usb = AddUsbDevice(vendorId, productId);
    if (withHid) {
        std::string node;
        AddHidDevice(usb, vendorId, productId, node);
    }
}

void UmockdevTestBed::AddUsbInterface(std::uint16_t vendorId, std::uint16_t productId)
{
    if (!IsValid()) {
        return;
    }
    std::lock_guard lock(mMutex);
    // The "2-" prefix keeps these names apart from the "1-" devices. The entry carries identifiers
    // like a device but has the type usb_interface.
    const std::string name = "2-" + std::to_string(mNextNumber++) + ":1.0";
    gchar* path =
        umockdev_testbed_add_device(Testbed(mTestbed), "usb", name.c_str(), nullptr, "idVendor", Hex4(vendorId).c_str(),
                                    "idProduct", Hex4(productId).c_str(), nullptr, "DEVTYPE", "usb_interface", nullptr);
    g_free(path);
}

} // namespace ZEK::DeviceSimulator
