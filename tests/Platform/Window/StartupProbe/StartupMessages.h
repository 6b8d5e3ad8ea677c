// The desktop's side of the start-up notification, as the tests follow it:
// the messages broadcast on the root window put together from their 20-byte
// pieces (a _NET_STARTUP_INFO_BEGIN piece, then _NET_STARTUP_INFO pieces from
// the same sender window, up to the piece that holds the nul byte), and read
// as a receiver reads them. Free of Xlib: the tests hand over the pieces of
// their client messages.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ZEK::Testing {

class StartupMessageAssembler {
public:
    // Takes a piece sent by the window sender, the first of its message when
    // begins: the message's text (up to its nul byte) once this piece
    // completes it. Nothing otherwise, and for a piece whose message did not
    // begin (which *stray then counts).
    std::optional<std::string> Add(unsigned long sender, bool begins, std::string_view piece)
    {
        if (!begins && !mPartial.contains(sender)) {
            ++mStray;
            return std::nullopt;
        }
        std::string& text = mPartial[sender];
        if (begins) {
            text.clear();
        }
        const std::size_t end = piece.find('\0');
        text += piece.substr(0, end);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        std::string complete = std::move(text);
        mPartial.erase(sender);
        return complete;
    }
    // The text of messages begun and never completed, one after the other.
    std::string Incomplete() const
    {
        std::string texts;
        for (const auto& [sender, text] : mPartial) {
            texts += text + "\n";
        }
        return texts;
    }
    std::size_t Stray() const { return mStray; }

private:
    std::map<unsigned long, std::string> mPartial;
    std::size_t mStray = 0;
};

// A message's type ("remove", "new", "change") and its values by key.
struct StartupMessage {
    std::string type;
    std::map<std::string, std::string> values;
};

// Reads text as the protocol writes it: the type, a colon, then KEY=VALUE
// items parted by blanks, where a backslash takes the next byte as it is and
// double quotes hold blanks.
inline StartupMessage ReadStartupMessage(std::string_view text)
{
    StartupMessage read;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return read;
    }
    read.type = text.substr(0, colon);
    std::size_t at = colon + 1;
    for (;;) {
        while (at < text.size() && text[at] == ' ') {
            ++at;
        }
        const std::size_t equals = text.find('=', at);
        if (at >= text.size() || equals == std::string_view::npos) {
            return read;
        }
        const std::string key(text.substr(at, equals - at));
        std::string value;
        bool quoted = false;
        for (at = equals + 1; at < text.size() && (quoted || text[at] != ' '); ++at) {
            if (text[at] == '\\' && at + 1 < text.size()) {
                value += text[++at];
            } else if (text[at] == '"') {
                quoted = !quoted;
            } else {
                value += text[at];
            }
        }
        read.values[key] = value;
    }
}

} // namespace ZEK::Testing
