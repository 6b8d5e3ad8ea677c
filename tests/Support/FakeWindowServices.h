// A system window for root-window tests: it answers from fields the test
// sets and records what the root window asked of it.
#pragma once

#include "ZEKFramework/ControlBase/RootWindow.h"

#include <cstdint>
#include <vector>

namespace ZEK::Testing {

// The window's place is kept in two fields, clientSize and screenOrigin. SetClientRect writes
// both, so GetClientRect, ScreenToClient and ClientToScreen agree with the last rectangle set.
class FakeWindowServices : public IWindowOSServices {
public:
    FakeWindowServices() = default;
    // A 640 x 480 client area at (100, 50) on the screen, at dpi.
    explicit FakeWindowServices(std::uint32_t dpi) : dpiX(dpi), dpiY(dpi) {}
    FakeWindowServices(std::uint32_t dpiXValue, std::uint32_t dpiYValue) : dpiX(dpiXValue), dpiY(dpiYValue) {}

    ZEKRESULT SetTitle(const WString& text) override
    {
        title = text;
        return S_OK;
    }
    ZEKRESULT InvalidateAll() override
    {
        ++invalidateAllCount;
        return S_OK;
    }
    ZEKRESULT InvalidateRect(const RectT<std::int32_t>& rect) override
    {
        // Rectangles are kept in call order and never merged. InvalidateAll adds nothing here; it
        // has its own counter.
        invalidated.push_back(rect);
        return S_OK;
    }
    ZEKRESULT GetClientRect(RectT<std::int32_t>& out) const override
    {
        // Client coordinates start at (0, 0) wherever the window lies; its position shows only in
        // screenOrigin.
        out = RectT<std::int32_t>(0, 0, clientSize.x, clientSize.y);
        return S_OK;
    }
    PointT<std::int32_t> ScreenToClient(const PointT<std::int32_t>& point) const override
    {
        // With the default origin (100, 50), the screen point (110, 70) becomes the client point
        // (10, 20).
        return {point.x - screenOrigin.x, point.y - screenOrigin.y};
    }
    PointT<std::int32_t> ClientToScreen(const PointT<std::int32_t>& point) const override
    {
        return {point.x + screenOrigin.x, point.y + screenOrigin.y};
    }
    ZEKRESULT SetClientRect(const RectT<std::int32_t>& rect) override
    {
        // The rectangle is taken in screen coordinates: x 200, y 150, width 800, height 600 moves
        // the origin to (200, 150), and GetClientRect then answers (0, 0, 800, 600).
        screenOrigin = PointT<std::int32_t>(rect.x, rect.y);
        clientSize = PointT<std::int32_t>(rect.width, rect.height);
        ++setClientRectCount;
        return S_OK;
    }
    ZEKRESULT EndModal(std::int32_t result) override
    {
        // The result is only recorded. modal keeps its value, so IsModal answers as before the
        // call.
        endModalResults.push_back(result);
        return S_OK;
    }
    ZEKRESULT SetTopMost(bool topMost) override
    {
        topMostCalls.push_back(topMost);
        return S_OK;
    }
    bool IsShown() const override { return shown; }
    bool IsModal() const override { return modal; }
    bool IsActive() const override { return active; }
    bool HasFocus() const override { return focused; }
    ZEKRESULT SetFocus() override
    {
        ++setFocusCount;
        // focused starts out true, so a test that wants to see HasFocus change must clear it
        // first; the count shows the request either way. active is not touched.
        focused = true;
        return S_OK;
    }
    CursorHandle SetCursor(CursorHandle next) override
    {
        // The caller gets the replaced handle back and can restore it later; the first call
        // returns the field's initial 0.
        const CursorHandle previous = cursor;
        cursor = next;
        return previous;
    }
    PointT<std::int32_t> GetPointerPosition() override { return pointer; }
    std::uint32_t GetButtonState() override { return buttons; }
    WindowHandle GetWindowHandle() const override { return handle; }
    WindowHandle GetParentWindowHandle() const override { return parentHandle; }
    void SetCaretRect(bool a, bool b, const RectT<std::int32_t>& rect) override { caretCalls.push_back({a, b, rect}); }
    ZEKRESULT GetDpi(std::uint32_t& x, std::uint32_t& y) const override
    {
        x = dpiX;
        y = dpiY;
        return S_OK;
    }

    struct CaretCall {
        bool show;
        bool showAgain;
        RectT<std::int32_t> rect;
    };

    std::uint32_t dpiX = 96;
    std::uint32_t dpiY = 96;
    PointT<std::int32_t> clientSize{640, 480};
    PointT<std::int32_t> screenOrigin{100, 50};
    bool active = true;
    bool focused = true;
    bool modal = false;
    // Unlike active and focused this starts false, and no method here changes it: a test sets it
    // when IsShown must answer true.
    bool shown = false;
    PointT<std::int32_t> pointer;
    std::uint32_t buttons = 0;
    CursorHandle cursor = 0;
    WindowHandle handle = 0;
    WindowHandle parentHandle = 0;
    WString title;
    int invalidateAllCount = 0;
    int setFocusCount = 0;
    int setClientRectCount = 0;
    std::vector<RectT<std::int32_t>> invalidated;
    std::vector<std::int32_t> endModalResults;
    std::vector<bool> topMostCalls;
    std::vector<CaretCall> caretCalls;
};

} // namespace ZEK::Testing
