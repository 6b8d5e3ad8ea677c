/*
 * Checks the clipboard service against an in-memory backend, so that no system clipboard is
 * needed. The fixture installs the backend, creates the application and takes the service from it;
 * the tests then compare the service's answers with what the backend holds, counts or is told to
 * fail at. For edit operations MakeWindow puts the focus on a child control under a parent, and
 * both record what reaches them. Window and controls refer to each other, so these links are cut
 * before a window is dropped.
 */
#include "ZEKFramework/System/ClipBoard.h"

#include "Platform/Window/Clipboard.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ZEK {
namespace {

namespace Clip = Platform::Window;

// A control that records the edit operations handed to it.
class EditControl : public LControl {
public:
    EditControl(const ConstRCPtr<LControl>& parent, const WString& name, bool editTarget, bool canEdit)
        : LControl(parent, name), mEditTarget(editTarget), mCanEdit(canEdit)
    {
    }
    bool IsEditTarget() const override { return mEditTarget; }
    bool CanPerformEdit(std::int32_t) const override { return mCanEdit; }
    ZEKRESULT PerformEdit(std::int32_t operation) override
    {
        performed.push_back(operation);
        return S_OK;
    }
    std::vector<std::int32_t> performed;

private:
    bool mEditTarget;
    bool mCanEdit;
};

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test keeps its own reference, so it can change the contents and read the counters
        // without going through the service.
        mBackend = std::make_shared<Clip::HeadlessClipboardBackend>();
        Clip::SetClipboardBackend(mBackend);
        mApplication = std::make_unique<Testing::TestApplication>();
        // A plain pointer that keeps nothing alive: use it only until TearDown resets
        // mApplication.
        mClipboard = ConstCastRawPointer(mApplication->GetClipboard());
    }
    void TearDown() override
    {
        // Null in the tests without a window and in the one that drops its windows itself.
        if (mWindow) {
            ConstCastRawPointer(mWindow)->ReleaseCircularReferences();
        }
        mWindow = nullptr;
        mApplication.reset();
        // Last, in the reverse of SetUp, so the backend is still installed while the application
        // is destroyed.
        Clip::SetClipboardBackend(nullptr);
    }

    static ConstRCPtr<LRefCountedObject> Text(const char16_t* text)
    {
        return ConstRCPtr<LRefCountedObject>(LStringableString::Create(WString(text)).Get());
    }
    static WString TextOf(const ConstRCPtr<LRefCountedObject>& content)
    {
        // Null and objects of another kind both end in the marker text, so a wrong answer fails
        // the comparison instead of being dereferenced.
        const auto* text = dynamic_cast<const LStringableString*>(content.Get());
        return text ? static_cast<const WString&>(*text) : WString(u"<not text>");
    }

    // An active window whose focus is the child of a parent; which of them
    // is an edit target and whether it can edit is given.
    EditControl* MakeWindow(bool parentIsTarget, bool childIsTarget, bool canEdit)
    {
        mWindow = LRootWindow::Create();
        RCPtr<EditControl> parent(new EditControl(nullptr, WString(u"parent"), parentIsTarget, canEdit));
        RCPtr<EditControl> child(new EditControl(parent, WString(u"child"), childIsTarget, canEdit));
        parent->SetRootWindow(mWindow);
        ConstCastRawPointer(mWindow)->SetRootControl(parent);
        ConstCastRawPointer(mWindow)->SetFocusControl(child);
        mApplication->AddRootWindow(mWindow);
        // A separate step from adding the window: clearing this set leaves the window and its
        // focus in place but not active.
        mApplication->active.insert(mWindow.Get());
        // The control expected to perform the operation: the parent if it alone is a target,
        // otherwise the child. With neither a target the child is returned too, to show that
        // nothing reached it.
        return parentIsTarget && !childIsTarget ? parent.Get() : child.Get();
    }

    std::shared_ptr<Clip::HeadlessClipboardBackend> mBackend;
    std::unique_ptr<Testing::TestApplication> mApplication;
    LClipboard* mClipboard = nullptr;
    ConstRCPtr<LRootWindow> mWindow;
};

TEST_F(ClipboardTest, TextGoesOutAsUtf8AndComesBackAsTheSameObject)
{
    const ConstRCPtr<LRefCountedObject> text = Text(u"Grüße \U0001F600");
    ASSERT_EQ(mClipboard->SetText(text), S_OK);
    // U+1F600 takes two char16_t units but must go out as one sequence of four bytes, not as two
    // halves converted separately.
    EXPECT_EQ(*mBackend->GetText(), "Grüße \xF0\x9F\x98\x80");
    // Taken after the check above, so that whatever that check adds to the counter is not charged
    // to the service.
    const int reads = mBackend->reads;
    EXPECT_EQ(mClipboard->GetText().Get(), text.Get());
    EXPECT_EQ(mBackend->reads, reads) << "our own text is answered without reading the system clipboard";
}

TEST_F(ClipboardTest, TextFromAnotherClientIsRead)
{
    ASSERT_EQ(mClipboard->SetText(Text(u"ours")), S_OK);
    mBackend->TakeByOtherClient("theirs \xC3\xA9");
    EXPECT_EQ(TextOf(mClipboard->GetText()), WString(u"theirs é"));
    // Read again while unchanged: the same wrapper.
    const ConstRCPtr<LRefCountedObject> first = mClipboard->GetText();
    EXPECT_EQ(mClipboard->GetText().Get(), first.Get());
    // Another change we are not told of (we do not own it) is still seen.
    ASSERT_TRUE(mBackend->SetText("newer"));
    EXPECT_EQ(TextOf(mClipboard->GetText()), WString(u"newer"));
}

TEST_F(ClipboardTest, ObjectIsOursOnlyWhileWeOwnTheClipboard)
{
    const ConstRCPtr<LRefCountedObject> object(new LRefCountedObject());
    // SetText accepts objects that are not text; such an object can only come back through the
    // service itself.
    ASSERT_EQ(mClipboard->SetText(object), S_OK);
    EXPECT_TRUE(Clip::OwnsClipboard());
    EXPECT_EQ(*mBackend->GetText(), "") << "other programs find no text";
    EXPECT_EQ(mClipboard->GetText().Get(), object.Get());

    mBackend->TakeByOtherClient("");
    EXPECT_FALSE(Clip::OwnsClipboard());
    // The one reference left is the test's own.
    EXPECT_EQ(object->GetRefCount(), 1) << "the service forgot the object when the clipboard was taken";
    EXPECT_FALSE(mClipboard->GetText());
}

TEST_F(ClipboardTest, FailedWriteIsReportedAndNothingIsOwned)
{
    mBackend->failing = true;
    EXPECT_EQ(mClipboard->SetText(Text(u"x")), E_FAIL);
    EXPECT_FALSE(Clip::OwnsClipboard());
    // The backend is still failing here, so passing null must succeed regardless of it.
    EXPECT_EQ(mClipboard->SetText(nullptr), S_OK);
}

TEST_F(ClipboardTest, EditOperationsReachTheEditTargetOfTheFocus)
{
    struct Case {
        bool parentIsTarget, childIsTarget, canEdit;
        std::int32_t result;
    };
    const Case cases[] = {
        {false, true, true, S_OK},     // the focus itself
        {true, false, true, S_OK},     // its parent
        {false, false, true, S_FALSE}, // no edit target
        {false, true, false, S_FALSE}, // a target that cannot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parentIsTarget << c.childIsTarget << c.canEdit);
        EditControl* target = MakeWindow(c.parentIsTarget, c.childIsTarget, c.canEdit);
        EXPECT_EQ(mClipboard->IsOperationAvailable(LClipboard::kEditCut), c.result == S_OK);
        EXPECT_EQ(mClipboard->DoEditOperation(LClipboard::kEditCut), c.result);
        EXPECT_EQ(target->performed.size(), c.result == S_OK ? 1u : 0u);
        // Each round builds its own window, so this one is taken out first; target must not be
        // used afterwards.
        mApplication->RemoveRootWindow(mWindow);
        ConstCastRawPointer(mWindow)->ReleaseCircularReferences();
        mWindow = nullptr;
    }
}

TEST_F(ClipboardTest, RequestsPostedToTheCentreReachTheTargetOnceInitialised)
{
    EditControl* target = MakeWindow(false, true, true);
    const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter();
    center->PostNotification(u"NID_EDIT_PASTE_REQ");
    // This also uses up the early request. Were it kept until Initialize, the list at the end
    // would read 3, 0, 1, 2, 3.
    LNotificationCenterManager::DispatchAll(false);
    EXPECT_TRUE(target->performed.empty()) << "nothing is handled before Initialize";

    ASSERT_EQ(mClipboard->Initialize(), S_OK);
    // In the order of the operation numbers expected below: delete 0, cut 1, copy 2, paste 3.
    const char16_t* requests[] = {u"NID_EDIT_DELETE_REQ", u"NID_EDIT_CUT_REQ", u"NID_EDIT_COPY_REQ",
                                  u"NID_EDIT_PASTE_REQ"};
    for (const char16_t* request : requests) {
        center->PostNotification(request);
    }
    LNotificationCenterManager::DispatchAll(false);
    EXPECT_EQ(target->performed, (std::vector<std::int32_t>{0, 1, 2, 3}));
}

TEST_F(ClipboardTest, WithoutAnActiveWindowNothingIsPerformed)
{
    EditControl* target = MakeWindow(false, true, true);
    mApplication->active.clear();
    EXPECT_FALSE(mClipboard->IsOperationAvailable(LClipboard::kEditPaste));
    EXPECT_EQ(mClipboard->DoEditOperation(LClipboard::kEditPaste), S_FALSE);
    EXPECT_TRUE(target->performed.empty());
}

} // namespace
} // namespace ZEK
