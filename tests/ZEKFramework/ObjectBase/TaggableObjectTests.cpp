/*
 * Checks the small classes that give shared objects a tag, a value or a text: LTaggableObject,
 * LHolder, LStringableString, LPair and LWrapper. Destruction counters and reference counts show
 * who owns a tag, key or value and when it is let go. ToString is called directly, through base
 * types and through the free function, to show that the text follows the object. The last tests
 * wrap a signal and a string array to make them countable.
 */
#include "Support/Narrow.h"
#include "ZEKFramework/ObjectBase/Holder.h"
#include "ZEKFramework/ObjectBase/Pair.h"
#include "ZEKFramework/ObjectBase/TaggableObject.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/Threading/Event.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace ZEK;

namespace {

class TaggableObjectCounted : public virtual LRefCountedObject {
public:
    // The counter is not checked for null and has to outlive the object.
    explicit TaggableObjectCounted(int* destroyed) : mDestroyed(destroyed) {}
    ~TaggableObjectCounted() override { ++*mDestroyed; }

private:
    int* mDestroyed;
};

// Has a text chosen by the test, so a pair keyed by a pointer to it can be recognised by that
// text.
class Named : public virtual LRefCountedObject {
public:
    explicit Named(const char* name) : mName(name) {}
    WString ToString() const override { return mName; }

private:
    WString mName;
};

using ZEK::Testing::Narrow;

// Serves as the key function of IndexPair, which turns the first value into the pair's text.
WString IntToText(const int& value)
{
    return WString(static_cast<std::int32_t>(value));
}

using StringPair = LPair<WString, WString, &ZEK::ToString<WString>, LTaggableObject>;
using IndexPair = LPair<int, int, &IntToText, LTaggableObject>;
using NamedKeyPair = LPair<ConstRCPtr<Named>, int, &ZEK::ToString<ConstRCPtr<Named>>, LTaggableObject>;
using SharedTrafficLight = LWrapper<TrafficLight, LRefCountedObject>;

} // namespace

TEST(TaggableObject, StartsWithoutATagAndReleasesItOnceWhenDestroyed)
{
    int destroyed = 0;
    auto* tag = new TaggableObjectCounted(&destroyed);
    {
        RCPtr<LTaggableObject> tagged(new LTaggableObject);
        EXPECT_FALSE(tagged->GetTag());
        tagged->SetTag(ConstRCPtr<LRefCountedObject>(tag));
        EXPECT_EQ(tagged->GetTag().Get(), tag);
        // Only the tagged object holds the tag now: the temporary pointers passed to SetTag and
        // returned by GetTag are already gone.
        EXPECT_EQ(tag->GetRefCount(), 1);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(TaggableObject, ReplacingTheTagReleasesThePreviousOne)
{
    int destroyed = 0;
    RCPtr<LTaggableObject> tagged(new LTaggableObject);
    tagged->SetTag(ConstRCPtr<LRefCountedObject>(new TaggableObjectCounted(&destroyed)));
    ConstRCPtr<LRefCountedObject> second(new TaggableObjectCounted(&destroyed));
    tagged->SetTag(second);
    // The first tag had no other holder, so replacing it destroys it. The second has two, the
    // local pointer and the tag, and drops to 1 when the tag is set to null.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(second->GetRefCount(), 2);
    tagged->SetTag(nullptr);
    EXPECT_EQ(second->GetRefCount(), 1);
    EXPECT_FALSE(tagged->GetTag());
}

// Storing a tag copies a pointer, so the unshareable rule applies: the tag becomes a new buffer,
// and the original keeps its single holder.
TEST(TaggableObject, TagStoreCopiesAnUnshareableObject)
{
    ConstRCPtr<LIBuffer> buffer = CreateExactBuffer(2);
    const_cast<LIBuffer*>(buffer.Get())->SetUnshareable(true);
    RCPtr<LTaggableObject> tagged(new LTaggableObject);
    tagged->SetTag(buffer);
    ASSERT_TRUE(tagged->GetTag());
    EXPECT_NE(tagged->GetTag().Get(), static_cast<const LRefCountedObject*>(buffer.Get()));
    EXPECT_EQ(buffer->GetRefCount(), 1);
}

TEST(Holder, HoldsItsOwnCopyOfTheValue)
{
    int value = 5;
    RCPtr<LHolder<int>> holder(new LHolder<int>(value));
    value = 6;
    EXPECT_EQ(holder->GetValue(), 5);
    holder->SetValue(9);
    EXPECT_EQ(holder->GetValue(), 9);
    // GetValue on a modifiable holder returns a reference, so assigning to the result changes the
    // stored value.
    holder->GetValue() = 11;
    EXPECT_EQ(holder->GetValue(), 11);

    RCPtr<LHolder<bool>> flag(new LHolder<bool>(false));
    EXPECT_FALSE(flag->GetValue());
    // The largest 32-bit unsigned value must come back unchanged.
    RCPtr<LHolder<unsigned int>> index(new LHolder<unsigned int>(0xFFFFFFFFu));
    EXPECT_EQ(index->GetValue(), 0xFFFFFFFFu);
}

TEST(Holder, KeepsTheBaseText)
{
    ConstRCPtr<LHolder<int>> holder(new LHolder<int>(1));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text begins with this prefix; the type name after it is left unchecked.
    EXPECT_EQ(Narrow(holder->ToString()).rfind("LRefCountedObject::ToString() not overridden. Returning TypeName: ", 0),
              0u);
}

TEST(WrappedString, CreateHoldsACopyAndItsTextIsTheString)
{
    WString text("row text");
    ConstRCPtr<LStringableString> wrapped = LStringableString::Create(text);
    // The wrapper holds its own string, so this change must not show in it.
    text = "changed";
    EXPECT_EQ(Narrow(wrapped->ToString()), "row text");
    EXPECT_EQ(wrapped->GetRefCount(), 1);

    // Its text through the stringable interface and through a base pointer.
    const IStringable& stringable = *wrapped;
    EXPECT_EQ(Narrow(stringable.ToString()), "row text");
    ConstRCPtr<LRefCountedObject> base(wrapped);
    EXPECT_EQ(Narrow(base->ToString()), "row text");
    // The free function takes the pointer and gives the same text as the method of the object it
    // holds.
    EXPECT_EQ(Narrow(ZEK::ToString(base)), "row text");

    // It is the string as well.
    EXPECT_EQ(wrapped->GetLength(), 8);
}

TEST(WrappedString, CarriesATagAndIsTellableFromOtherObjects)
{
    int destroyed = 0;
    {
        RCPtr<LStringableString> wrapped(new LStringableString(WString("x")));
        wrapped->SetTag(ConstRCPtr<LRefCountedObject>(new TaggableObjectCounted(&destroyed)));
        ConstRCPtr<LTaggableObject> asTagged(wrapped);
        // Rows of mixed kinds can be told apart from an LTaggableObject pointer: the cast succeeds
        // for the wrapped string and gives an empty pointer for the plain object below.
        EXPECT_TRUE(ConstRCPtr<LStringableString>::DynamicCast(asTagged));
        ConstRCPtr<LTaggableObject> plain(new LTaggableObject);
        EXPECT_FALSE(ConstRCPtr<LStringableString>::DynamicCast(plain));
    }
    // Two pointers held the wrapper, yet its tag is released once, when the last of them goes.
    EXPECT_EQ(destroyed, 1);
}

TEST(Pair, TextIsTheKeyFunctionOfTheFirstValue)
{
    RCPtr<IndexPair> index(new IndexPair(42, 7));
    EXPECT_EQ(Narrow(index->ToString()), "42");
    EXPECT_EQ(index->second, 7);
    // The text is worked out from the current first value on each call, so it turns from 42 to -3.
    index->first = -3;
    EXPECT_EQ(Narrow(index->ToString()), "-3");

    ConstRCPtr<StringPair> strings(new StringPair(WString("value"), WString("type")));
    EXPECT_EQ(Narrow(strings->ToString()), "value");
    EXPECT_EQ(Narrow(strings->second), "type");
}

TEST(Pair, KeyedBySharedPointerShowsTheObjectOrNothing)
{
    ConstRCPtr<NamedKeyPair> named(new NamedKeyPair(ConstRCPtr<Named>(new Named("font")), 1));
    EXPECT_EQ(Narrow(named->ToString()), "font");
    ConstRCPtr<NamedKeyPair> empty(new NamedKeyPair(ConstRCPtr<Named>(), 2));
    // An empty key is allowed and shows as empty text instead of being dereferenced.
    EXPECT_TRUE(empty->ToString().IsEmpty());
}

TEST(Pair, DestroyingItReleasesKeyValueAndTag)
{
    int destroyed = 0;
    using CountedPair = LPair<ConstRCPtr<TaggableObjectCounted>, ConstRCPtr<TaggableObjectCounted>,
                              &ZEK::ToString<ConstRCPtr<TaggableObjectCounted>>>;
    {
        RCPtr<CountedPair> pair(
            new CountedPair(ConstRCPtr<TaggableObjectCounted>(new TaggableObjectCounted(&destroyed)),
                            ConstRCPtr<TaggableObjectCounted>(new TaggableObjectCounted(&destroyed))));
        // The pair is declared without naming a base class, and the default one still accepts a
        // tag.
        pair->SetTag(ConstRCPtr<LRefCountedObject>(new TaggableObjectCounted(&destroyed)));
        EXPECT_EQ(destroyed, 0);
    }
    // Key, value and tag each had the pair as their only owner, which makes three.
    EXPECT_EQ(destroyed, 3);
}

TEST(Pair, PlainPairsOrderByFirstThenSecond)
{
    using P = ZEK::Pair<WString, WString>;
    // The first values decide, although the second ones would order the other way round. Only
    // equal first values, as in the next line, bring the second into play.
    EXPECT_TRUE(P(WString("a"), WString("z")) < P(WString("b"), WString("a")));
    EXPECT_TRUE(P(WString("a"), WString("a")) < P(WString("a"), WString("b")));
    // The order is strict: equal pairs are not less than each other.
    EXPECT_FALSE(P(WString("a"), WString("b")) < P(WString("a"), WString("b")));
    EXPECT_TRUE(P(WString("a"), WString("b")) == P(WString("a"), WString("b")));
}

// Empty pointers of both kinds are accepted, so callers need no null check before asking for a
// text.
TEST(ToString, EmptySharedPointerGivesTheEmptyString)
{
    EXPECT_TRUE(ZEK::ToString(ConstRCPtr<LRefCountedObject>()).IsEmpty());
    EXPECT_TRUE(ZEK::ToString(RCPtr<Named>()).IsEmpty());
    EXPECT_EQ(Narrow(ZEK::ToString(RCPtr<Named>(new Named("n")))), "n");
    EXPECT_EQ(Narrow(ZEK::ToString(WString("w"))), "w");
}

TEST(Wrapper, SharedTrafficLightSignalsAcrossThreads)
{
    ConstRCPtr<SharedTrafficLight> light(new SharedTrafficLight);
    // A timeout of 0 only polls, and a new light is not yet set.
    EXPECT_EQ(light->Wait(0), WAIT_TIMEOUT);
    // The lambda has its own counted pointer, so the light stays alive for the thread whatever the
    // test does.
    std::thread setter([light] { light->Set(); });
    EXPECT_EQ(light->Wait(INFINITE), WAIT_OBJECT_0);
    // Joined before the count is read, since the thread's pointer would otherwise still make it 2.
    setter.join();
    // Manual reset: it stays set.
    EXPECT_EQ(light->Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(light->GetRefCount(), 1);
    EXPECT_EQ(Narrow(light->ToString()).rfind("LRefCountedObject::ToString() not overridden. Returning TypeName: ", 0),
              0u);
}

TEST(Wrapper, SharedStringArrayIsTheArrayWithACount)
{
    using SharedStrings = LWrapper<StringArrayT<WChar, char>, LRefCountedObject>;
    ConstRCPtr<SharedStrings> files(new SharedStrings);
    // Both pointers refer to one array: strings added through the writable one are read through
    // the read-only one, and the count is 2.
    RCPtr<SharedStrings> writable(ConstCastRCPtr(files));
    writable->Add(WString("/tmp/a.bin"));
    writable->Add(WString("/tmp/b.bin"));
    EXPECT_EQ(files->GetCount(), 2u);
    EXPECT_EQ(Narrow(*files->GetAt(1)), "/tmp/b.bin");
    EXPECT_EQ(files->GetRefCount(), 2);
}
