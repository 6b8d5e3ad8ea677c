// The window layer's message box: shown only where a person can see it (a
// display named, the run not unattended), with an OK button when the caller
// names none. A presenter stands in for the display library's box.
#include "Platform/Window/MessageBox.h"

#include "Support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace ZEK::Platform::Window {
namespace {

using Testing::ScopedVariable;

// The presenter and the unattended flag are set through free functions and outlive a test, so the
// fixture installs the one and resets both.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Records a copy of the request as it reaches the presenter, after the layer has filled in
        // its defaults, and reports answer as the pressed button.
        SetMessageBoxPresenter([this](const MessageBoxRequest& request, std::string&) {
            shown.push_back(request);
            return answer;
        });
    }
    void TearDown() override
    {
        // The presenter holds this, which is gone after the test, so it must not stay installed.
        SetMessageBoxPresenter(nullptr);
        SetUnattendedRun(false);
    }

    std::vector<MessageBoxRequest> shown;
    std::optional<std::int32_t> answer = kOkButtonId;
};

// CanShowMessageBoxes and ShowMessageBox must agree in each row. Where no box may be shown, the
// presenter isn't called, the result is nullopt and the error says something.
TEST_F(MessageBoxTest, ABoxIsShownOnlyWhereADisplayIsNamedAndTheRunIsAttended)
{
    struct Case {
        const char* what;
        // nullopt is the row without the variable, "" the row with an empty one; both count as no
        // display.
        std::optional<std::string> display;
        std::optional<std::string> waylandDisplay;
        bool unattended;
        bool shown;
    };
    const Case cases[] = {
        {"an X display", ":7", std::nullopt, false, true},
        {"a Wayland display", std::nullopt, "wayland-0", false, true},
        {"both", ":7", "wayland-0", false, true},
        {"no display", std::nullopt, std::nullopt, false, false},
        {"empty names", "", "", false, false},
        {"an unattended run on a display", ":7", "wayland-0", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both variables are set for each row, so the display of the machine running the test
        // doesn't decide the result.
        const ScopedVariable display("DISPLAY", c.display);
        const ScopedVariable wayland("WAYLAND_DISPLAY", c.waylandDisplay);
        SetUnattendedRun(c.unattended);
        // The presenter appends, so without this the count below would include earlier rows.
        shown.clear();
        EXPECT_EQ(CanShowMessageBoxes(), c.shown);
        MessageBoxRequest request;
        request.title = "Error";
        request.text = "It failed.";
        std::string error;
        const std::optional<std::int32_t> pressed = ShowMessageBox(request, &error);
        EXPECT_EQ(shown.size(), c.shown ? 1u : 0u);
        EXPECT_EQ(pressed, c.shown ? std::optional<std::int32_t>(kOkButtonId) : std::nullopt);
        EXPECT_EQ(error.empty(), c.shown) << error;
    }
}

TEST_F(MessageBoxTest, ABoxWithoutButtonsGetsOneOkButtonThatReturnAndEscapePress)
{
    const ScopedVariable display("DISPLAY", ":7");
    MessageBoxRequest request;
    request.title = "Fehler";
    request.text = "Es traten Probleme auf.";
    request.icon = MessageBoxIcon::kError;
    request.ownerWindow = 12;
    // The request names no buttons here, and the error argument is left out, which the call
    // allows.
    ASSERT_EQ(ShowMessageBox(request), kOkButtonId);
    ASSERT_EQ(shown.size(), 1u);
    // Refers into shown, so it must not be used after the second box below, whose push_back may
    // move the elements.
    const MessageBoxRequest& got = shown.front();
    EXPECT_EQ(got.title, "Fehler");
    EXPECT_EQ(got.text, "Es traten Probleme auf.");
    EXPECT_EQ(got.icon, MessageBoxIcon::kError);
    EXPECT_EQ(got.ownerWindow, 12u);
    ASSERT_EQ(got.buttons.size(), 1u);
    EXPECT_EQ(got.buttons[0].id, kOkButtonId);
    EXPECT_EQ(got.buttons[0].label, "OK");
    EXPECT_TRUE(got.buttons[0].isDefault);
    EXPECT_TRUE(got.buttons[0].isCancel);

    // Buttons the caller names are kept as they are; a box that could not be
    // shown says why.
    request.buttons = {{6, "Yes", true, false}, {7, "No", false, true}};
    SetMessageBoxPresenter([&](const MessageBoxRequest& asked, std::string& error) -> std::optional<std::int32_t> {
        shown.push_back(asked);
        error = "no font";
        return std::nullopt;
    });
    std::string error;
    EXPECT_EQ(ShowMessageBox(request, &error), std::nullopt);
    EXPECT_EQ(error, "no font");
    // One request from each presenter; shown isn't cleared in between.
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(shown.back().buttons.size(), 2u);
    EXPECT_EQ(shown.back().buttons[1].label, "No");
    EXPECT_TRUE(shown.back().buttons[1].isCancel);
}

// The width counts characters and a line may fill it: "short line" is 10 and stays whole, "exactly
// ten" is 11 and breaks. The blank at a break is replaced by the newline. The path of 22
// characters is cut into 10, 10 and 2.
TEST(MessageBoxText, LongLinesAreWrappedAtBlanksWithinTheWidth)
{
    struct Case {
        const char* text;
        const char* wrapped;
    };
    const Case cases[] = {
        {"short line", "short line"},
        {"exactly ten", "exactly\nten"},
        {"abcd efgh ij", "abcd efgh\nij"},
        {"abcd efgh ijkl mnop", "abcd efgh\nijkl mnop"},
        // Lines of their own stay so; an empty one too.
        {"first\n\nabcd efgh ijkl", "first\n\nabcd efgh\nijkl"},
        // A word longer than a line is cut.
        {"/a/very/long/path/name", "/a/very/lo\nng/path/na\nme"},
        // Characters, not bytes: ten umlauts fit.
        {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4 x",
         "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\nx"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrapMessageBoxText(c.text, 10), c.wrapped) << c.text;
    }
}

// Long words are shortened first, then the text is wrapped, then surplus lines are dropped. The
// word of 13 letters keeps 4 at the front and 5 at the end around "...", 4 + 3 + 5 = 12, which
// fills three lines of 4. Of six lines the first four stay and "..." takes the fifth.
TEST(MessageBoxText, ALongNameLosesItsMiddleAndALongTextItsEndSoTheBoxFitsTheScreen)
{
    struct Case {
        const char* what;
        std::string text;
        std::string fitted;
    };
    const std::string umlaut = "\xC3\xA4";
    std::string umlauts;
    // 13 characters in 26 bytes, one character over the limit of 12.
    for (int k = 0; k < 13; ++k) {
        umlauts += umlaut;
    }
    // Width 4, at most 5 lines: a word keeps up to 12 characters.
    const Case cases[] = {
        {"short words", "ab cd", "ab\ncd"},
        {"a word of three lines", "abcdefghijkl", "abcd\nefgh\nijkl"},
        {"a word one longer", "abcdefghijklm", "abcd\n...i\njklm"},
        {"a name within a sentence", "x abcdefghijklmnopqrstuvwxyz y", "x\nabcd\n...v\nwxyz\ny"},
        {"characters, not bytes", umlauts,
         umlaut + umlaut + umlaut + umlaut + "\n...\xC3\xA4\n" + umlaut + umlaut + umlaut + umlaut},
        {"as many lines as fit", "a\nb\nc\nd\ne", "a\nb\nc\nd\ne"},
        {"one line more", "a\nb\nc\nd\ne\nf", "a\nb\nc\nd\n..."},
        {"long lines wrapped first", "ab cd ef gh ij kl", "ab\ncd\nef\ngh\n..."},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitMessageBoxText(c.text, 4, 5), c.fitted) << c.what;
    }
}

TEST(MessageBoxText, AStartUpErrorAboutAVeryLongNameKeepsBothEndsOfTheName)
{
    // 5 + 3450 + 11 = 3466 characters, which would need 46 lines of 76. The doubled backslash puts
    // the four characters \xFF into the name, not a raw byte.
    const std::string name = "/tmp/" + std::string(3450, 'a') + "/fw\\xFF.bin";
    const std::string text = "The application encountered problems during startup and will now close.\n\n"
                             "The firmware image \"" +
                             name + "\" cannot be sent: its path is not UTF-8 text.";
    const std::string fitted = FitMessageBoxText(text, 76, 16);
    // 15 newlines make 16 lines, the height asked for.
    EXPECT_LE(std::count(fitted.begin(), fitted.end(), '\n'), 15) << fitted;
    // These pieces are sought without line breaks, so a change to the width or the wording can
    // fail the test merely by wrapping inside one of them.
    EXPECT_NE(fitted.find("\"/tmp/aaaa"), std::string::npos) << fitted;
    EXPECT_NE(fitted.find("aaa/fw\\xFF.bin\""), std::string::npos) << fitted;
    EXPECT_NE(fitted.find("..."), std::string::npos) << fitted;
    EXPECT_NE(fitted.find("its path is not UTF-8 text."), std::string::npos) << fitted;
}

} // namespace
} // namespace ZEK::Platform::Window
