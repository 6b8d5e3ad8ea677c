/*
 * Shows an image with a progress bar from a background thread, steered by messages queued under a
 * lock. The calling side posts requests into a shared block and wakes the window if one is
 * registered there; the thread drains that queue, steps the bar, publishes a snapshot of what it
 * shows and then pumps its window until the next step is due. The image source has to be set
 * before the thread starts, since it is refused afterwards. Requests posted before the window
 * exists simply wait in the queue. An ended splash cannot be started again.
 */
#include "ZEKFramework/Application/SplashWindow.h"

#include "Platform/Debug.h"
#include "Platform/Graphics/GdiImage.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

namespace ZEK {

namespace {

// The thread's messages.
constexpr std::int32_t kMessageAnimate = 1;
constexpr std::int32_t kMessageSetProgress = 2;
constexpr std::int32_t kMessageQuit = 3;
constexpr std::int32_t kMessageSetBarColor = 4;

std::int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The image at path, decoded within the image limits, as straight
// 0xAARRGGBB words.
bool ReadImageFile(const std::string& path, Platform::Window::SplashImage& image)
{
    const std::unique_ptr<Platform::Gdi::Bitmap> decoded = LBitmap::DecodeImage(WString(path.c_str()));
    if (!decoded) {
        return false;
    }
    const auto width = static_cast<std::int32_t>(decoded->GetWidth());
    const auto height = static_cast<std::int32_t>(decoded->GetHeight());
    image.width = width;
    image.height = height;
    image.argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Straight B, G, R, A bytes: 0xAARRGGBB words.
    for (std::int32_t y = 0; y < height; ++y) {
        // Rows are copied one at a time because the stride may differ from width times 4; for a
        // width of 3 each copy takes 12 bytes, wherever the next row begins.
        std::memcpy(&image.argb[static_cast<std::size_t>(y) * width],
                    decoded->GetScan0() + std::size_t{1} * y * decoded->GetStride(),
                    static_cast<std::size_t>(width) * 4);
    }
    return true;
}

} // namespace

// What the object and its thread share, under lock.
struct LSplashWindow::Shared {
    // One message to the thread (a member type: a type of the unnamed
    // namespace may not be a member of a class with linkage).
    struct Message {
        std::int32_t kind = 0;
        // An animation packs both ends of its range into a and puts the seconds in b; a position
        // or a colour uses a alone.
        std::int32_t a = 0;
        std::int32_t b = 0;
    };

    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<Message> messages;
    // Written before the thread starts, then only read by it.
    Clock clock;
    ImageReader reader;
    // The thread's window while it is up (woken under the lock).
    Platform::Window::SplashScreen* screen = nullptr;
    // Set once by the thread on its way out and never cleared; Stop waits for it and Start refuses
    // to run after it.
    bool ended = false;
    State state;
};

LSplashWindow::LSplashWindow(Clock clock) : mShared(std::make_shared<Shared>())
{
    mShared->clock = clock ? std::move(clock) : Clock(&SteadyMilliseconds);
}

LSplashWindow::~LSplashWindow()
{
    Stop();
}

std::string LSplashWindow::GetImagePath(const std::string& programFolder)
{
    // Tested first because back() on an empty string is undefined.
    if (programFolder.empty()) {
        return std::string();
    }
    const std::string path = programFolder + (programFolder.back() == '/' ? "" : "/") + kImageName;
    std::error_code error;
    // The overload with an error code reports a failed lookup as false instead of throwing.
    return std::filesystem::is_regular_file(path, error) ? path : std::string();
}

void LSplashWindow::StartSplash(const std::string& path, std::unique_ptr<LSplashWindow>& splash)
{
    if (splash || path.empty()) {
        return;
    }
    auto made = std::make_unique<LSplashWindow>();
    if (!made->SetImageFile(path)) {
        return;
    }
    made->Start();
    // The range is queued and its timing begins only when the thread handles it, so time spent
    // reading the image does not shorten the animation.
    made->AnimateProgress(0, 100, 8);
    splash = std::move(made);
}

void LSplashWindow::StopSplash(std::unique_ptr<LSplashWindow>& splash)
{
    if (!splash) {
        return;
    }
    // Posted ahead of the quit message, so the thread still applies 100 before it leaves its loop.
    splash->SetProgress(100);
    splash->Stop();
    splash.reset();
}

bool LSplashWindow::SetImageReader(ImageReader reader)
{
    std::lock_guard<std::mutex> lock(mShared->lock);
    if (!reader || mShared->reader || mThread.joinable()) {
        return false;
    }
    mShared->reader = std::move(reader);
    return true;
}

bool LSplashWindow::SetImageFile(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    return SetImageReader([path](Platform::Window::SplashImage& image) { return ReadImageFile(path, image); });
}

void LSplashWindow::Start()
{
    if (mThread.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mShared->lock);
        if (mShared->ended) {
            return;
        }
        // Set before the thread exists, so GetState reports it running as soon as Start returns.
        mShared->state.running = true;
    }
    // std::thread stores its own copy of the shared pointer, which keeps the block alive even if
    // this object is destroyed first.
    mThread = std::thread(&LSplashWindow::ThreadProc, mShared);
}

void LSplashWindow::Post(std::int32_t kind, std::int32_t a, std::int32_t b)
{
    // The lock covers the wake-up as well: the thread clears the pointer under the same lock
    // before destroying its window, so the pointer cannot dangle here.
    std::lock_guard<std::mutex> lock(mShared->lock);
    mShared->messages.push_back({kind, a, b});
    if (mShared->screen) {
        mShared->screen->Wake();
    }
}

void LSplashWindow::AnimateProgress(std::int32_t start, std::int32_t end, std::int32_t seconds)
{
    // Start takes the low 16 bits and end the high 16, so both must fit a signed 16-bit value. 0
    // to 100 is sent as 100 << 16, or 6553600.
    Post(kMessageAnimate, (end << 16) | (start & 0xFFFF), std::max(seconds, 1));
}

void LSplashWindow::SetProgress(std::int32_t position)
{
    Post(kMessageSetProgress, position, 0);
}

void LSplashWindow::SetBarColor(std::uint32_t rgb)
{
    Post(kMessageSetBarColor, static_cast<std::int32_t>(rgb & 0xFFFFFF), 0);
}

void LSplashWindow::Wake()
{
    // Without a window the thread has not begun to step yet.
    std::lock_guard<std::mutex> lock(mShared->lock);
    if (mShared->screen) {
        mShared->screen->Wake();
    }
}

void LSplashWindow::Stop()
{
    // Makes repeated calls harmless, such as the destructor's after StopSplash.
    if (!mThread.joinable()) {
        return;
    }
    Post(kMessageQuit, 0, 0);
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(mShared->lock);
        // The predicate is checked before waiting too, so a thread that ended earlier is noticed
        // at once.
        ended =
            mShared->changed.wait_for(lock, std::chrono::milliseconds(kStopTimeoutMs), [&] { return mShared->ended; });
    }
    if (ended) {
        mThread.join();
    } else {
        // The start-up waits no longer: the thread ends by itself, with its
        // own reference to what it uses.
        mThread.detach();
    }
}

LSplashWindow::State LSplashWindow::GetState() const
{
    std::lock_guard<std::mutex> lock(mShared->lock);
    return mShared->state;
}

void LSplashWindow::ThreadProc(const std::shared_ptr<Shared>& shared)
{
    // Every exit passes through here: resetting the state and setting the ended flag under one
    // lock keeps GetState consistent and releases a waiting Stop.
    const auto end = [&] {
        std::lock_guard<std::mutex> lock(shared->lock);
        shared->screen = nullptr;
        shared->ended = true;
        shared->state = State();
        shared->changed.notify_all();
    };
    // The image is read here, never on the thread that started the splash.
    Platform::Window::SplashImage image;
    if (!shared->reader || !shared->reader(image)) {
        end();
        return;
    }
    bool stopped = false;
    {
        std::lock_guard<std::mutex> lock(shared->lock);
        // Only looks at the queue. A quit arriving after this check stays queued and is handled on
        // the loop's first pass.
        stopped = std::any_of(shared->messages.begin(), shared->messages.end(),
                              [](const Shared::Message& message) { return message.kind == kMessageQuit; });
    }
    // A splash stopped while its image was read shows no window.
    if (stopped) {
        end();
        return;
    }
    std::string error;
    std::unique_ptr<Platform::Window::SplashScreen> screen =
        Platform::Window::SplashScreen::Open(std::move(image), error);
    if (!screen) {
        Platform::WriteDebuggerOutput("Unable to create SplashWnd: " + error + "\n");
        end();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(shared->lock);
        shared->screen = screen.get();
        shared->state.shown = true;
        shared->state.windowId = screen->GetSystemId();
        shared->state.transparent = screen->IsTransparent();
        shared->changed.notify_all();
    }

    const Clock& clock = shared->clock;
    std::int32_t position = Platform::Window::SplashScreen::kNoProgress;
    std::int32_t step = 0;
    std::int32_t stepsLeft = 0;
    std::int64_t nextStep = 0;
    bool quit = false;
    while (!quit) {
        std::deque<Shared::Message> messages;
        {
            std::lock_guard<std::mutex> lock(shared->lock);
            // Takes the whole batch at once, so the messages are handled without holding the lock.
            messages.swap(shared->messages);
        }
        for (const Shared::Message& message : messages) {
            switch (message.kind) {
            case kMessageAnimate: {
                // The cast restores the sign: -5 travels as 65531 and becomes -5 again.
                const std::int32_t start = static_cast<std::int16_t>(message.a & 0xFFFF);
                const std::int32_t last = message.a >> 16;
                position = start;
                // Integer division drops the remainder: 0 to 100 over 8 seconds gives 32 steps of
                // 3, so the animation itself stops at 96.
                step = (last - start) / (4 * message.b);
                stepsLeft = 4 * message.b;
                nextStep = clock() + kStepMilliseconds;
                break;
            }
            case kMessageSetProgress:
                // Cancels pending steps, which would otherwise move the bar off the requested
                // position.
                stepsLeft = 0;
                position = message.a;
                break;
            case kMessageSetBarColor:
                if (position == Platform::Window::SplashScreen::kNoProgress) {
                    position = 0;
                }
                screen->SetBarColor(static_cast<std::uint32_t>(message.a));
                break;
            case kMessageQuit:
                quit = true;
                break;
            default:
                break;
            }
        }
        if (stepsLeft > 0 && clock() >= nextStep) {
            position += step;
            --stepsLeft;
            // Advances from the due time rather than from now, so delays do not add up. After a
            // late wake-up the remaining wait clamps to 0 and the loop catches up one step per
            // pass.
            nextStep += kStepMilliseconds;
        }
        screen->SetProgress(position);
        {
            std::lock_guard<std::mutex> lock(shared->lock);
            shared->state.progress = screen->GetProgress();
            shared->state.barColor = screen->GetBarColor();
            shared->changed.notify_all();
        }
        if (quit) {
            break;
        }
        // Stays -1 when no step is pending, as there is then no deadline to wait for.
        std::int32_t wait = -1;
        if (stepsLeft > 0) {
            const std::int64_t left = nextStep - clock();
            wait = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 0, kStepMilliseconds));
        }
        screen->Pump(wait);
    }
    {
        // No wake-up may reach the window from here on.
        std::lock_guard<std::mutex> lock(shared->lock);
        shared->screen = nullptr;
    }
    screen.reset();
    end();
}

} // namespace ZEK
