// The droppers built from a skin: shown and never focused whatever the
// layout says, armed by a press (a press and release without movement leaves
// them in place), dragged with the pointer, and gone from their parent after
// the drop.
#include "ZEKFramework/Controls/Dropper.h"

#include "SkinnedWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

using Testing::SkinText::Class;
using Testing::SkinText::Looks;

// A child entry whose layout marks it hidden.
std::string Hidden(std::string entry)
{
    const std::string shown = R"("visible": true)";
    entry.replace(entry.find(shown), shown.size(), R"("visible": false)");
    return entry;
}

class DropperTest : public Testing::SkinnedWindow {
protected:
    void SetUp() override
    {
        const std::string tokens = Hidden(Testing::SkinText::Fixed("token", "Framework.Dropper", 10, 10, 20, 20)) +
                                   ", " + Testing::SkinText::Fixed("file", "Framework.FileDropper", 50, 10, 20, 20);
        Build(Class("Framework.Panel", Looks(1), tokens) + ", " + Class("Framework.Dropper", Looks(1)) + ", " +
                  Class("Framework.FileDropper", Looks(1)),
              Testing::SkinText::Fixed("area", "Framework.Panel", 0, 0, 300, 200));
        area = Find<LControl>("area");
        ASSERT_TRUE(area);
    }
    void TearDown() override
    {
        area = nullptr;
        Testing::SkinnedWindow::TearDown();
    }
    RCPtr<LDropperBase> Token(const char16_t* name) const
    {
        return RCPtr<LDropperBase>(dynamic_cast<LDropperBase*>(area->GetChild(WString(name)).Get()));
    }

    RCPtr<LControl> area;
};

TEST_F(DropperTest, DroppersAreShownAndNeverFocused)
{
    for (const char16_t* name : {u"token", u"file"}) {
        const RCPtr<LDropperBase> token = Token(name);
        ASSERT_TRUE(token);
        EXPECT_TRUE(token->IsVisible());
        EXPECT_TRUE(token->IsNotFocusable());
        EXPECT_EQ(token->GetArrangeMode(), 0);
    }
    EXPECT_TRUE(dynamic_cast<LDropper*>(Token(u"token").Get()));
    EXPECT_TRUE(dynamic_cast<LFileDropper*>(Token(u"file").Get()));
}

TEST_F(DropperTest, APressWithoutMovementLeavesTheDropperArmedInPlace)
{
    const RCPtr<LDropperBase> token = Token(u"token");
    Click(PointLong(20, 20));
    IdleAt(100100);
    EXPECT_EQ(token->GetParent().Get(), area.Get());
    EXPECT_EQ(token->GetRect().x, 10);
    EXPECT_EQ(token->GetArrangeMode(), 1);
    EXPECT_EQ(token->GetLayoutModeFlags(), LControl::kArrangeX | LControl::kArrangeY);
    EXPECT_EQ(token->GetDragThreshold(), 1) << "the first movement starts the drag";
}

TEST_F(DropperTest, ADragMovesTheDropperAndTheDropRemovesIt)
{
    const RCPtr<LDropperBase> token = Token(u"file");
    PointerTo(PointLong(60, 20));
    LeftButton(true, PointLong(60, 20));
    PointerTo(PointLong(61, 20));
    PointerTo(PointLong(160, 120));
    EXPECT_EQ(token->GetRect().x, 150);
    EXPECT_EQ(token->GetRect().y, 110);
    LeftButton(false, PointLong(160, 120));
    // Back in its layout place, hidden, and gone with the next idle pass.
    EXPECT_EQ(token->GetRect().x, 50);
    EXPECT_FALSE(token->IsVisible());
    IdleAt(100100);
    EXPECT_FALSE(token->GetParent());
    EXPECT_FALSE(area->GetChild(WString(u"file")));
    EXPECT_TRUE(area->GetChild(WString(u"token")));
}

} // namespace
} // namespace ZEK
