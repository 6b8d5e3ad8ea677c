// A renderer's set-up failure shown through the application: the framework
// texts of the message, its advice and the caption in a warning box, the
// message filled as a skin text, so a "%" of a translation never reads an
// argument that is not there.
#include "Support/StandInApplicationServices.h"
#include "ZEKFramework/ControlBase/FrameworkStrings.h"
#include "ZEKFramework/Renderer/RendererServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK {
namespace {

class BoxRecordingServices : public Testing::StandInApplicationServices {
public:
    explicit BoxRecordingServices(const ConstRCPtr<LStringTable>& strings) : mTable(strings) {}

    const ConstRCPtr<LStringTable>& GetFrameworkStringTable() const override { return mTable; }
    std::int32_t ShowMessageBox(const WString& text, const WString& caption, std::uint32_t flags) override
    {
        boxes.push_back({ToUtf8(text), ToUtf8(caption), flags});
        return 1;
    }

    struct Box {
        std::string text;
        std::string caption;
        std::uint32_t flags = 0;
    };
    std::vector<Box> boxes;

private:
    ConstRCPtr<LStringTable> mTable;
};

LStringTable::StringEntry English(const char16_t* text)
{
    LStringTable::StringEntry entry;
    entry.texts[LStringTable::kEnglish] = WString(text);
    return entry;
}

TEST(RendererWarning, ShowsTheFrameworkTextsWithTheMessageFilledAsASkinText)
{
    const struct {
        const char16_t* message;
        std::string shown;
    } cases[] = {
        {u"Failed with error %d: %s.", "Failed with error 12291: no context. Update."},
        // Conversions other than the expected ones stand as written.
        {u"Bad %n %x %5s then %s %d %d%", "Bad %n %x %5s then %s 12291 %d% Update."},
        {u"100%% sure", "100% sure Update."},
    };
    for (const auto& c : cases) {
        LStringTable::EntryMap entries;
        entries[WString(u"GL_ERROR_CAPTION")] = English(u"OpenGL Error");
        entries[WString(u"GL_ERROR_MESSAGE_GET_PROC_ADDRESS")] = English(c.message);
        entries[WString(u"GL_ERROR_UPDATE_DRIVER")] = English(u" Update.");
        BoxRecordingServices services(LStringTable::Create(entries));
        RendererServices::ShowRendererWarning(u"GL_ERROR_MESSAGE_GET_PROC_ADDRESS",
                                              {std::int32_t{12291}, WString(u"no context")});
        ASSERT_EQ(services.boxes.size(), 1u);
        EXPECT_EQ(services.boxes[0].text, c.shown);
        EXPECT_EQ(services.boxes[0].caption, "OpenGL Error");
        EXPECT_EQ(services.boxes[0].flags, 0x30u);
    }
}

// The built-in texts fill the message the renderer names.
TEST(RendererWarning, TheBuiltInTextsNameTheFailure)
{
    BoxRecordingServices services(FrameworkStrings::GetTable());
    RendererServices::ShowRendererWarning(u"GL_ERROR_MESSAGE_MAKE_CONTEXT_CURRENT",
                                          {std::int32_t{5}, WString(u"refused")});
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_TRUE(services.boxes[0].text.starts_with("wglMakeCurrent failed with error 5: refused."))
        << services.boxes[0].text;
    EXPECT_EQ(services.boxes[0].caption, "OpenGL Error");
}

} // namespace
} // namespace ZEK
