/*
 * Routes text reads and writes to one replaceable backend and keeps ownership, the sequence number
 * and the loss handler beside it in one static state. A successful write claims ownership; an
 * update notice or a change of backend ends it. Nothing here locks that state.
 */
#include "Platform/Window/Clipboard.h"

#include <SDL.h>

#include <utility>

namespace ZEK::Platform::Window {

namespace {

struct ClipboardState {
    std::shared_ptr<IClipboardBackend> backend;
    bool owned = false;
    std::uint32_t sequence = 1;
    std::function<void()> lossHandler;
    std::uint64_t lossToken = 0;
};

ClipboardState& State()
{
    static ClipboardState state;
    return state;
}

} // namespace

bool SdlClipboardBackend::HasText()
{
    return SDL_HasClipboardText() == SDL_TRUE;
}

std::optional<std::string> SdlClipboardBackend::GetText()
{
    // SDL keeps the error of an earlier call; left standing, it would make an empty clipboard look
    // like a failed read below.
    SDL_ClearError();
    char* text = SDL_GetClipboardText();
    if (!text) {
        return std::nullopt;
    }
    std::string copy(text);
    SDL_free(text);
    // SDL answers an empty text both for an empty clipboard and for a failure;
    // only the error tells them apart.
    if (copy.empty() && SDL_GetError()[0] != '\0') {
        return std::nullopt;
    }
    return copy;
}

bool SdlClipboardBackend::SetText(const std::string& text)
{
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::optional<std::string> HeadlessClipboardBackend::GetText()
{
    if (failing) {
        return std::nullopt;
    }
    ++reads;
    return mText;
}

bool HeadlessClipboardBackend::SetText(const std::string& text)
{
    if (failing) {
        return false;
    }
    mText = text;
    return true;
}

void HeadlessClipboardBackend::TakeByOtherClient(std::string text)
{
    // Replaced before the notice, so a loss handler that reads the clipboard finds the new text.
    mText = std::move(text);
    NotifyClipboardUpdate();
}

void SetClipboardBackend(std::shared_ptr<IClipboardBackend> backend)
{
    // Null is stored as it is; the next GetClipboardBackend then makes SDL's. The loss handler
    // does not run for a change of backend.
    State().backend = std::move(backend);
    State().owned = false;
    ++State().sequence;
}

IClipboardBackend& GetClipboardBackend()
{
    ClipboardState& state = State();
    if (!state.backend) {
        state.backend = std::make_shared<SdlClipboardBackend>();
    }
    return *state.backend;
}

bool HasClipboardText()
{
    return GetClipboardBackend().HasText();
}

std::optional<std::string> GetClipboardText()
{
    return GetClipboardBackend().GetText();
}

bool SetClipboardText(const std::string& text)
{
    // A refused write leaves ownership and sequence number as they were.
    if (!GetClipboardBackend().SetText(text)) {
        return false;
    }
    State().owned = true;
    ++State().sequence;
    return true;
}

bool OwnsClipboard()
{
    return State().owned;
}

std::uint32_t GetClipboardSequenceNumber()
{
    return State().sequence;
}

void NotifyClipboardUpdate()
{
    ClipboardState& state = State();
    // Settled before the handler runs: it sees ownership gone, and a write it makes itself keeps
    // the ownership it gains.
    state.owned = false;
    ++state.sequence;
    // A copy: the handler may set another.
    const std::function<void()> handler = state.lossHandler;
    if (handler) {
        handler();
    }
}

std::uint64_t SetClipboardLossHandler(std::function<void()> handler)
{
    ClipboardState& state = State();
    state.lossHandler = std::move(handler);
    return ++state.lossToken;
}

void ClearClipboardLossHandler(std::uint64_t token)
{
    ClipboardState& state = State();
    // With handlers set under tokens 1 and then 2, clearing 1 leaves the second in place.
    if (state.lossToken == token) {
        state.lossHandler = nullptr;
    }
}

} // namespace ZEK::Platform::Window
