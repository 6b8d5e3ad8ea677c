// OpenGL contexts that draw off screen. Each context is a compatibility
// (fixed-function) context made through EGL on Mesa's surfaceless platform;
// it draws into framebuffer objects (Framebuffer below) whose pixels are read
// back, so the same drawing serves windows, offscreen pictures and tests, with
// or without a display. Contexts belong to the thread that uses them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ZEK::Platform::GL {

class Context : public std::enable_shared_from_this<Context> {
public:
    // Why a context could not be made or made current.
    struct Failure {
        // True when EGL or the GL functions this layer needs are missing;
        // false when they are there but refused the context.
        bool missingFunctions = false;
        // The call that failed, as its library names it: "eglInitialize",
        // "dlopen(\"libEGL.so.1\")", "eglGetProcAddress(\"glGenFramebuffers\")".
        std::string call;
        // EGL's error number; 0 when the failure is not EGL's.
        std::int32_t code = 0;
        // What went wrong, in words, with EGL's error name and number when
        // there is one.
        std::string text;
    };

    // A new context; null with the reason in failure.
    static std::shared_ptr<Context> Create(Failure& failure);
    // The context current on this thread (made current through this layer);
    // null when none is.
    static std::shared_ptr<Context> GetCurrent();

    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context();

    // Makes the context current on this thread; false when EGL refuses (the
    // second form with the reason in failure).
    bool MakeCurrent();
    bool MakeCurrent(Failure& failure);
    // Makes no context current on this thread.
    static void ReleaseCurrent();
    // The largest viewport width and height the context supports.
    void GetMaxViewportSize(std::int32_t& width, std::int32_t& height);

private:
    Context() = default;

    void* mContext = nullptr;
};

// Makes a context current for the length of a scope (when it is not already)
// and puts the one that was current back. A null context makes nothing
// current.
class CurrentScope {
public:
    explicit CurrentScope(const std::shared_ptr<Context>& context);
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;
    ~CurrentScope();

    bool IsCurrent() const { return mCurrent; }

private:
    std::shared_ptr<Context> mPrevious;
    bool mSwitched = false;
    bool mCurrent = false;
};

// A colour framebuffer object of one size (8 bits per channel with alpha),
// made in the context current at construction, which must be current when
// it is bound, read or destroyed (the destructor makes it current itself).
class Framebuffer {
public:
    // Null when the size is not positive or the framebuffer cannot be made.
    static std::unique_ptr<Framebuffer> Create(std::int32_t width, std::int32_t height);
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;
    ~Framebuffer();

    std::int32_t GetWidth() const { return mWidth; }
    std::int32_t GetHeight() const { return mHeight; }
    // Directs drawing into the framebuffer.
    void Bind();
    // Copies the whole framebuffer into pixels (width x height 32-bit values,
    // in memory blue, green, red, alpha; rows stride bytes apart), in the
    // framebuffer's row order (its first row first).
    void ReadPixels(std::uint8_t* pixels, std::int32_t stride);
    // Copies the rectangle (x, y, width, height) of the framebuffer, which
    // must lie inside it, into pixels as above: pixels points at the copy of
    // its first pixel.
    void ReadPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::uint8_t* pixels,
                    std::int32_t stride);

private:
    Framebuffer() = default;

    std::shared_ptr<Context> mOwner;
    std::uint32_t mFramebuffer = 0;
    std::uint32_t mColor = 0;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
};

} // namespace ZEK::Platform::GL
