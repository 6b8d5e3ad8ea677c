#include "ZEKFramework/Application/SplashWindow.h"

#include "Platform/Debug.h"
#include "Platform/Graphics/GdiImage.h"
#include "Platform/Window/SplashScreen.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace ZEK {

namespace {

// The thread's messages.
constexpr std::int32_t kMessageAnimate = 1;
constexpr std::int32_t kMessageSetProgress = 2;
constexpr std::int32_t kMessageQuit = 3;

} // namespace

// What the object and its thread share, under lock.
struct LSplashWindow::Shared {
    // One message to the thread (a member type: a type of the unnamed
    // namespace may not be a member of a class with linkage).
    struct Message {
        std::int32_t kind = 0;
        std::int32_t a = 0;
        std::int32_t b = 0;
    };

    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<Message> messages;
    // Written before the thread starts, then only read.
    Platform::Window::SplashImage image;
    // The thread's window while it is up (woken under the lock).
    Platform::Window::SplashScreen* screen = nullptr;
    bool started = false;
    bool ended = false;
    State state;
};

LSplashWindow::LSplashWindow() : mShared(std::make_shared<Shared>()) {}

LSplashWindow::~LSplashWindow()
{
    Stop();
}

std::string LSplashWindow::GetImagePath(const std::string& programFolder)
{
    if (programFolder.empty()) {
        return std::string();
    }
    const std::string path = programFolder + (programFolder.back() == '/' ? "" : "/") + kImageName;
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? path : std::string();
}

std::unique_ptr<LSplashWindow> LSplashWindow::StartSplash(const std::string& path)
{
    if (path.empty()) {
        return nullptr;
    }
    const ConstRCPtr<LBitmap> bitmap = LBitmap::Load(WString(path.c_str()));
    auto splash = std::make_unique<LSplashWindow>();
    if (!bitmap || !splash->SetImage(bitmap)) {
        return nullptr;
    }
    splash->Start();
    splash->AnimateProgress(0, 100, 8);
    return splash;
}

void LSplashWindow::StopSplash(std::unique_ptr<LSplashWindow>& splash)
{
    if (!splash) {
        return;
    }
    splash->SetProgress(100);
    splash->Stop();
    splash.reset();
}

bool LSplashWindow::SetImage(const ConstRCPtr<LBitmap>& bitmap)
{
    Platform::Gdi::Bitmap* image = bitmap ? bitmap->GetGdiplusBitmap() : nullptr;
    std::lock_guard<std::mutex> lock(mShared->lock);
    if (!image || !mShared->image.argb.empty() || mThread.joinable()) {
        return false;
    }
    const auto width = static_cast<std::int32_t>(image->GetWidth());
    const auto height = static_cast<std::int32_t>(image->GetHeight());
    if (width <= 0 || height <= 0) {
        return false;
    }
    Platform::Window::SplashImage& copy = mShared->image;
    copy.width = width;
    copy.height = height;
    copy.argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Straight B, G, R, A bytes: 0xAARRGGBB words.
    for (std::int32_t y = 0; y < height; ++y) {
        std::memcpy(&copy.argb[static_cast<std::size_t>(y) * width],
                    image->GetScan0() + std::size_t{1} * y * image->GetStride(), static_cast<std::size_t>(width) * 4);
    }
    return true;
}

void LSplashWindow::Start()
{
    if (mThread.joinable()) {
        return;
    }
    mThread = std::thread(&LSplashWindow::ThreadProc, mShared);
    std::unique_lock<std::mutex> lock(mShared->lock);
    const bool came = mShared->changed.wait_for(lock, std::chrono::milliseconds(kStartTimeoutMs),
                                                [&] { return mShared->started || mShared->ended; });
    if (!came) {
        Platform::WriteDebuggerOutput("Error starting SplashThread\n");
    }
}

void LSplashWindow::Post(std::int32_t kind, std::int32_t a, std::int32_t b)
{
    std::lock_guard<std::mutex> lock(mShared->lock);
    mShared->messages.push_back({kind, a, b});
    if (mShared->screen) {
        mShared->screen->Wake();
    }
}

void LSplashWindow::AnimateProgress(std::int32_t start, std::int32_t end, std::int32_t seconds)
{
    Post(kMessageAnimate, (end << 16) | (start & 0xFFFF), std::max(seconds, 1));
}

void LSplashWindow::SetProgress(std::int32_t position)
{
    Post(kMessageSetProgress, position, 0);
}

void LSplashWindow::Stop()
{
    if (!mThread.joinable()) {
        return;
    }
    Post(kMessageQuit, 0, 0);
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(mShared->lock);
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
    const auto end = [&] {
        std::lock_guard<std::mutex> lock(shared->lock);
        shared->screen = nullptr;
        shared->ended = true;
        shared->state = State();
        shared->changed.notify_all();
    };
    {
        std::lock_guard<std::mutex> lock(shared->lock);
        shared->state.running = true;
    }
    std::string error;
    std::unique_ptr<Platform::Window::SplashScreen> screen = Platform::Window::SplashScreen::Open(shared->image, error);
    if (!screen) {
        Platform::WriteDebuggerOutput("Unable to create SplashWnd: " + error + "\n");
        end();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(shared->lock);
        shared->screen = screen.get();
        shared->started = true;
        shared->state.shown = true;
        shared->state.windowId = screen->GetSystemId();
        shared->state.transparent = screen->IsTransparent();
        shared->changed.notify_all();
    }

    using Clock = std::chrono::steady_clock;
    std::int32_t position = Platform::Window::SplashScreen::kNoProgress;
    std::int32_t step = 0;
    std::int32_t stepsLeft = 0;
    Clock::time_point nextStep;
    bool quit = false;
    while (!quit) {
        std::deque<Shared::Message> messages;
        {
            std::lock_guard<std::mutex> lock(shared->lock);
            messages.swap(shared->messages);
        }
        for (const Shared::Message& message : messages) {
            switch (message.kind) {
            case kMessageAnimate: {
                const std::int32_t start = static_cast<std::int16_t>(message.a & 0xFFFF);
                const std::int32_t last = message.a >> 16;
                position = start;
                step = (last - start) / (4 * message.b);
                stepsLeft = 4 * message.b;
                nextStep = Clock::now() + std::chrono::milliseconds(kStepMilliseconds);
                break;
            }
            case kMessageSetProgress:
                stepsLeft = 0;
                position = message.a;
                break;
            case kMessageQuit:
                quit = true;
                break;
            default:
                break;
            }
        }
        if (stepsLeft > 0 && Clock::now() >= nextStep) {
            position += step;
            --stepsLeft;
            nextStep += std::chrono::milliseconds(kStepMilliseconds);
        }
        screen->SetProgress(position);
        {
            std::lock_guard<std::mutex> lock(shared->lock);
            shared->state.progress = screen->GetProgress();
            shared->changed.notify_all();
        }
        if (quit) {
            break;
        }
        std::int32_t wait = -1;
        if (stepsLeft > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextStep - Clock::now()).count();
            wait = static_cast<std::int32_t>(std::max<std::int64_t>(left, 0));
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
