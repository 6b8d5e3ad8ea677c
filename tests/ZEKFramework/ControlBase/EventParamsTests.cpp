/*
 * Checks the parameter objects that go with control events: their text form, the fields they were
 * made with, the references they hold and the pools that most of them are allocated from. Each
 * object comes from a Create function or a plain new and is held by a counted pointer; dropping
 * the last pointer releases its references and gives a pooled block back. The pools outlive the
 * single test, so the pool tests compare counts before and after instead of expecting fixed
 * numbers. Making and releasing pooled parameters must stay on one thread.
 */
#include "ZEKFramework/ControlBase/EventParams.h"

#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/StringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace ZEK;

namespace {

using ZEK::Testing::Narrow;

// What ToString gives for a class without a text form of its own; the class name follows it.
const std::string kBaseText = "LRefCountedObject::ToString() not overridden. Returning TypeName: ";

} // namespace

TEST(EventParams, TextForms)
{
    const ConstRCPtr<LControl> sender(new LControl(WString("sender")));
    // Modifiers print as eight hex digits, so 0x49 reads 0x00000049. Only kDown reads "down"; up,
    // left and right all read "up". A value prints its normalized number with six decimals, 1/3 as
    // 0.333333, and leaves out the mapped one. A conditions parameter prints just its point, in
    // the short number form that turns 123456789.0 into 1.23457e+08. A key without a name shows
    // its character code, 'a' as [97].
    const struct {
        ConstRCPtr<LRefCountedObject> param;
        std::string text;
    } cases[] = {
        {new LPointParam(PointLong(3, -4)), "point(3, -4)"},
        {LPointWithModifiersParam::Create(PointLong(1, 2), 0x49, 3), "point(1, 2)  modifiers: 0x00000049"},
        {LPointWithModifiersParam::Create(PointLong(-7, 0), 0xFFFFFFFF, 0), "point(-7, 0)  modifiers: 0xffffffff"},
        // Neither the button, the double-click flag nor the button state shows.
        {LMouseButtonParam::Create(LMouseButtonParam::kRight, PointLong(5, 6), 0x1, 1, 5, 2),
         "point(5, 6)  modifiers: 0x00000001"},
        {LMouseWheelParam::Create(PointLong(8, 9), 0x8, LMouseWheelParam::kDown),
         "point(8, 9)  modifiers: 0x00000008  direction: down"},
        {LMouseWheelParam::Create(PointLong(8, 9), 0, LMouseWheelParam::kUp),
         "point(8, 9)  modifiers: 0x00000000  direction: up"},
        {LMouseWheelParam::Create(PointLong(8, 9), 0, LMouseWheelParam::kLeft),
         "point(8, 9)  modifiers: 0x00000000  direction: up"},
        {LMouseWheelParam::Create(PointLong(8, 9), 0, LMouseWheelParam::kRight),
         "point(8, 9)  modifiers: 0x00000000  direction: up"},
        {LKeyParam::Create(KeyCode::FromString(WString("Alt+VKEY_F4"))), "Alt+VKEY_F4"},
        {LKeyParam::Create(KeyCode(u'a', Modifier::kAlt), false), "Alt+[97]"},
        {LValueParam::Create(0.25, 50.0), "ValueParam = 0.250000"},
        {LValueParam::Create(1.0 / 3.0, -2.0), "ValueParam = 0.333333"},
        {LConditionsParam::Create(0x1, 0x5, PointDouble(1.5, -2.0)), "(1.5, -2)"},
        {LConditionsParam::Create(0, 0, PointDouble(1e-7, 123456789.0)), "(1e-07, 1.23457e+08)"},
        {LSiblingKeyParam::Create(KeyCode::FromString(WString("VKEY_F1")), sender),
         kBaseText + "ZEK::LSiblingKeyParam"},
        {LMenuActivationParam::Create(nullptr, -1), kBaseText + "ZEK::LMenuActivationParam"},
    };
    for (const auto& c : cases) {
        // Stops before the dereference below if a Create function returned null.
        ASSERT_TRUE(c.param);
        EXPECT_EQ(Narrow(c.param->ToString()), c.text);
    }
}

TEST(EventParams, FieldsHoldWhatTheyWereMadeWith)
{
    // Nearly every argument has a value of its own, so that two swapped fields would show.
    const auto button = LMouseButtonParam::Create(LMouseButtonParam::kMiddle, PointLong(10, 20), 0x41, 1,
                                                  LMouseButtonParam::kLeft | LMouseButtonParam::kRight, 4);
    EXPECT_EQ(button->GetButton(), 2);
    EXPECT_EQ(button->GetPoint(), PointLong(10, 20));
    EXPECT_EQ(button->GetModifierFlags(), 0x41u);
    EXPECT_EQ(button->GetDoubleClick(), 1u);
    // The state is a set of bits: the left and right buttons together give 5, while GetButton
    // names the single button of the event.
    EXPECT_EQ(button->GetButtonState(), 5u);
    EXPECT_EQ(button->GetPointerIndex(), 4);

    const auto wheel = LMouseWheelParam::Create(PointLong(-1, -2), 0x8, LMouseWheelParam::kRight);
    EXPECT_EQ(wheel->GetDirection(), 3);
    // The wheel's Create was given no pointer index, and the getter then reports 0.
    EXPECT_EQ(wheel->GetPointerIndex(), 0);

    const auto value = LValueParam::Create(0.5, 31.6227766);
    // The comparison is exact: both numbers must come back as given, without rounding.
    EXPECT_EQ(value->GetNormalizedValue(), 0.5);
    EXPECT_EQ(value->GetMappedValue(), 31.6227766);

    const auto conditions = LConditionsParam::Create(0x10, 0x11, PointDouble(2.5, 3.5));
    EXPECT_EQ(conditions->GetPreviousConditions(), 0x10u);
    EXPECT_EQ(conditions->GetConditions(), 0x11u);
    EXPECT_EQ(conditions->GetPoint(), PointDouble(2.5, 3.5));

    // Any counted object can take the menu's place, since the parameter holds it by the base class
    // and GetMenu takes the wanted type from its caller.
    const ConstRCPtr<LRefCountedObject> menu(new LPointParam());
    const auto activation = LMenuActivationParam::Create(menu, 7);
    EXPECT_EQ(activation->GetItemIndex(), 7);
    EXPECT_EQ(activation->GetMenu<LRefCountedObject>(), menu);
    // One reference is the local pointer, the other belongs to the parameter.
    EXPECT_EQ(menu->GetRefCount(), 2);
}

TEST(EventParams, AKeyParamRecordsTheControlsItPasses)
{
    const KeyCode key(std::uint8_t{0x09}, true, 0, Modifier::kShift | Modifier::kLeftShift);
    // The pointer is not const because the parameter is changed on its way: controls are added to
    // its list and the stay-inside flag is switched.
    RCPtr<LKeyParam> param = LKeyParam::Create(key);
    EXPECT_EQ(param->GetKeyCode(), key);
    // The flag is true unless Create is told otherwise, as the last check on it below does.
    EXPECT_TRUE(param->GetStayInside());
    EXPECT_EQ(param->GetVisitedControls().GetCount(), 0u);

    const ConstRCPtr<LControl> child(new LControl(WString("child")));
    const ConstRCPtr<LControl> panel(new LControl(WString("panel")));
    param->GetVisitedControls().Add(child);
    param->GetVisitedControls().Add(panel);
    ASSERT_EQ(param->GetVisitedControls().GetCount(), 2u);
    EXPECT_EQ(*param->GetVisitedControls().GetAt(1), panel);
    // The list holds a counted reference, so a visited control cannot vanish while the parameter
    // lives.
    EXPECT_EQ(child->GetRefCount(), 2);

    param->SetStayInside(false);
    EXPECT_FALSE(param->GetStayInside());
    EXPECT_FALSE(LKeyParam::Create(key, false)->GetStayInside());

    // The list's references go with the parameter.
    param.Reset();
    EXPECT_EQ(child->GetRefCount(), 1);
    EXPECT_EQ(panel->GetRefCount(), 1);
}

TEST(EventParams, ASiblingKeyStartsUnhandledUntilAReceiverTakesIt)
{
    const ConstRCPtr<LControl> sender(new LControl(WString("list")));
    const KeyCode key = KeyCode::FromString(WString("VKEY_DOWN"));
    const ConstRCPtr<LSiblingKeyParam> param = LSiblingKeyParam::Create(key, sender);
    EXPECT_EQ(param->GetKeyCode(), key);
    EXPECT_EQ(param->GetSender(), sender);
    // The marker is -1 until someone handles the key and 0 afterwards; IsHandled follows it.
    EXPECT_EQ(param->GetUnhandledMarker(), -1);
    EXPECT_FALSE(param->IsHandled());

    // A receiver sees the notification's data read-only and answers through it.
    const ConstRCPtr<LRefCountedObject> data = param;
    // SetHandled can be called through a pointer to const. Both pointers lead to the same object,
    // so the sender reads the answer from the one it kept.
    ConstRCPtr<LSiblingKeyParam>::DynamicCast(data)->SetHandled();
    EXPECT_EQ(param->GetUnhandledMarker(), 0);
    EXPECT_TRUE(param->IsHandled());
}

namespace {

// Makes a parameter, drops it and makes another: the second must take the
// first one's block, and the pool must not grow.
template <class T, std::uint32_t N, class Make>
void ExpectReuse(const char* name, Make make)
{
    SCOPED_TRACE(name);
    // T and N must be the arguments the class itself uses for its pool; another N names a
    // different template class.
    auto& pool = UIThreadPooledObject<T, N>::GetPool();
    // Kept only to compare addresses; the object is gone by the time it is used.
    const void* address = nullptr;
    {
        const ConstRCPtr<T> first = make();
        ASSERT_TRUE(first);
        address = first.Get();
    }
    // Counted after the first object is gone, so its block is already among the free ones.
    const std::uint32_t blocks = pool.GetBlockCount();
    const std::uint32_t free = pool.GetFreeCount();
    // Also keeps the unsigned free - 1 below from wrapping.
    ASSERT_GE(free, 1u);
    {
        const ConstRCPtr<T> second = make();
        // The block released last is handed out first.
        EXPECT_EQ(static_cast<const void*>(second.Get()), address);
        EXPECT_EQ(pool.GetFreeCount(), free - 1);
    }
    EXPECT_EQ(pool.GetBlockCount(), blocks);
    // The free count drops by one while the second object lives and returns to its old value here.
    EXPECT_EQ(pool.GetFreeCount(), free);
}

} // namespace

TEST(EventParams, PooledParametersReuseTheirBlocks)
{
    // The block numbers 32 and 4 must agree with the ones each class was declared with.
    ExpectReuse<LPointWithModifiersParam, 32>("pointer",
                                              [] { return LPointWithModifiersParam::Create(PointLong(1, 1), 0, 0); });
    ExpectReuse<LMouseButtonParam, 32>(
        "button", [] { return LMouseButtonParam::Create(LMouseButtonParam::kLeft, PointLong(1, 1), 0, 0, 0, 0); });
    ExpectReuse<LMouseWheelParam, 4>("wheel", [] { return LMouseWheelParam::Create(PointLong(1, 1), 0, 1); });
    ExpectReuse<LValueParam, 4>("value", [] { return LValueParam::Create(0.5, 5.0); });
    ExpectReuse<LConditionsParam, 4>("conditions", [] { return LConditionsParam::Create(0, 1, PointDouble()); });
    ExpectReuse<LMenuActivationParam, 4>("menu", [] { return LMenuActivationParam::Create(nullptr, 0); });
}

TEST(EventParams, EachPooledClassHasAPoolOfItsOwn)
{
    auto& pointerPool = UIThreadPooledObject<LPointWithModifiersParam, 32>::GetPool();
    auto& buttonPool = UIThreadPooledObject<LMouseButtonParam, 32>::GetPool();
    auto& wheelPool = UIThreadPooledObject<LMouseWheelParam, 4>::GetPool();
    ASSERT_NE(static_cast<void*>(&pointerPool), static_cast<void*>(&buttonPool));
    EXPECT_FALSE(pointerPool.IsLocked());
    EXPECT_FALSE(buttonPool.IsLocked());

    // Hold more of each than any pool has free, so that each must grow.
    const std::uint32_t pointerBlocks = pointerPool.GetBlockCount();
    const std::uint32_t buttonBlocks = buttonPool.GetBlockCount();
    const std::uint32_t wheelBlocks = wheelPool.GetBlockCount();
    // One more than all three counts together exceeds each of them: with 3, 5 and 2 blocks it is
    // 11.
    const std::uint32_t held = pointerBlocks + buttonBlocks + wheelBlocks + 1;
    {
        // Keeps every parameter alive, so that no block can be used twice within the loop.
        std::vector<ConstRCPtr<LMouseButtonParam>> buttons;
        for (std::uint32_t i = 0; i < held; ++i) {
            buttons.push_back(LMouseButtonParam::Create(LMouseButtonParam::kLeft, PointLong(), 0, 0, 0, 0));
        }
        // The free blocks are used up first and the pool then grows only by what is missing, so it
        // ends at exactly held blocks. The other two pools must not have moved.
        EXPECT_EQ(buttonPool.GetBlockCount(), held);
        EXPECT_EQ(pointerPool.GetBlockCount(), pointerBlocks);
        EXPECT_EQ(wheelPool.GetBlockCount(), wheelBlocks);
    }
    // Released blocks stay with the pool as free ones; it does not shrink.
    EXPECT_EQ(buttonPool.GetFreeCount(), held);
}

// The pools have no lock: only the thread that owns them may make or release
// parameters, and debug builds stop any other at once.
TEST(EventParamsDeathTest, PoolsRefuseOtherThreadsInDebugBuilds)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the check is compiled into debug builds only";
#else
    // This thread owns the pools from its first parameter on.
    ASSERT_TRUE(LValueParam::Create(0.0, 0.0));
    // The statement runs in a child process, so the abort does not end the test program; the text
    // is matched against what the child wrote to its error output. The thread must start inside
    // the statement to exist in that child.
    EXPECT_DEATH(std::thread([] { LValueParam::Create(0.5, 1.0); }).join(),
                 "pooled ZEK::LValueParam was made or released off the UI thread");
    // Here the parameter is made on the owning thread and only released on another. The move
    // leaves param empty, so the lambda holds the sole reference and its Reset is what gives the
    // block back.
    EXPECT_DEATH(
        {
            ConstRCPtr<LConditionsParam> param = LConditionsParam::Create(0, 1, PointDouble());
            std::thread([held = std::move(param)]() mutable { held.Reset(); }).join();
        },
        "pooled ZEK::LConditionsParam was made or released off the UI thread");
#endif
}
