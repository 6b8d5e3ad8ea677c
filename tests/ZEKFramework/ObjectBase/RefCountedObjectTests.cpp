/*
 * Exercises the intrusive reference count of LRefCountedObject and the pointers RCPtr and
 * ConstRCPtr that raise and lower it. The local classes report destructions and requests to break
 * cycles through int counters that live in each test, so a counter has to outlive its object. The
 * tests go from plain counting to cycles held by internal references, then to unshareable objects,
 * which are copied where a pointer copy would otherwise share them. Casts, const access, default
 * texts and use from several threads follow, with some const rules checked at compile time.
 */
#include "Support/ExceptionTextCheck.h"
#include "Support/Narrow.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/Buffer.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace ZEK;
using ZEK::Test::IsExceptionText;

namespace {

// Counts its destructions in a counter owned by the test.
class Counted : public virtual LRefCountedObject {
public:
    // Without a counter the destruction goes unrecorded, which suits tests that only look at
    // counts or casts.
    explicit Counted(int* destroyed = nullptr) : mDestroyed(destroyed) {}
    ~Counted() override
    {
        if (mDestroyed) {
            ++*mDestroyed;
        }
    }

private:
    int* mDestroyed;
};

// Adds nothing but a dynamic type of its own, which the downcast and type name tests need.
class DerivedCounted : public Counted {
public:
    using Counted::Counted;
};

// An object whose parts hold pointers back to it, counted as internal
// references. ReleaseCircularReferences drops them unless told to keep them.
class Cyclic : public virtual LRefCountedObject {
public:
    // Both counters are dereferenced unchecked, so neither may be null.
    Cyclic(int* destroyed, int* breakCalls) : mDestroyed(destroyed), mBreakCalls(breakCalls) {}
    ~Cyclic() override { ++*mDestroyed; }

    // Each call raises the total count through the stored pointer and the internal count by the
    // same one, so the object can tell its own references from outside ones.
    void AddSelfReference()
    {
        mSelf.emplace_back(this);
        AdjustInternalReferences(1);
    }

    // Runs when the references that remain are all internal. Dropping the pointers in mSelf is
    // what lets the count reach zero.
    ZEKRESULT ReleaseCircularReferences() override
    {
        ++*mBreakCalls;
        // Simulates an object that declines once: the flag clears itself, so the next request does
        // drop the pointers.
        if (mKeepOnce) {
            mKeepOnce = false;
        } else {
            while (!mSelf.empty()) {
                // The internal count goes down before the pointer does, so it never exceeds the
                // total: from 2 of 2 it goes to 1 of 2, then 1 of 1. Popping first would give 2
                // internal of 1 total.
                AdjustInternalReferences(-1);
                mSelf.pop_back();
            }
        }
        return CircularReferencesReleased();
    }

    bool mKeepOnce = false;
    // Public so that a test can take a new outside pointer from a part after its own is gone.
    std::vector<RCPtr<Cyclic>> mSelf;

private:
    int* mDestroyed;
    int* mBreakCalls;
};

// Unshareable on demand; its copy is a new shareable object of the same kind.
class Copyable : public virtual LRefCountedObject {
public:
    explicit Copyable(int value) : mValue(value) {}
    // Carries over the value only. The new object is wrapped at once, so the returned pointer owns
    // it.
    ConstRCPtr<LRefCountedObject> CreateCopy() const override
    {
        return ConstRCPtr<LRefCountedObject>(new Copyable(mValue));
    }
    int mValue;
};

// Its copy is an object of another kind, which a pointer to it cannot hold.
class WrongCopy : public virtual LRefCountedObject {
public:
    explicit WrongCopy(int* destroyed) : mDestroyed(destroyed) {}
    ~WrongCopy() override { ++*mDestroyed; }
    ConstRCPtr<LRefCountedObject> CreateCopy() const override
    {
        // The copy shares this object's counter, so a test sees the rejected copy and the original
        // destroyed as two separate steps.
        return ConstRCPtr<LRefCountedObject>(new Counted(mDestroyed));
    }

private:
    int* mDestroyed;
};

using ZEK::Testing::Narrow;

} // namespace

TEST(RefCountedObject, CountsPointersAndDestroysOnceWithTheLast)
{
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    // A new object starts at 0, not 1; the first pointer to it makes the count 1.
    EXPECT_EQ(object->GetRefCount(), 0);
    {
        RCPtr<Counted> first(object);
        EXPECT_EQ(object->GetRefCount(), 1);
        {
            RCPtr<Counted> second(first);
            EXPECT_EQ(object->GetRefCount(), 2);
        }
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(object->GetRefCount(), 1);
    }
    EXPECT_EQ(destroyed, 1);
}

// Drives the count by hand, without pointers, to check the returned values.
TEST(RefCountedObject, ReleaseReturnsTheNewCountAndDestroysAtZero)
{
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    EXPECT_EQ(object->AddRef(), 1);
    EXPECT_EQ(object->AddRef(), 2);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    // The object is gone once Release returns 0, so from here only the test's own counter may be
    // read.
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

// Two self references and one outside pointer give a total of 3 with 2 internal. Resetting the
// outside pointer leaves 2 of 2, which triggers the break, and the break must run once although it
// releases two more references.
TEST(RefCountedObject, LastOutsideReleaseBreaksCyclesOnceAndDestroys)
{
    int destroyed = 0;
    int breakCalls = 0;
    RCPtr<Cyclic> outside(new Cyclic(&destroyed, &breakCalls));
    outside->AddSelfReference();
    outside->AddSelfReference();
    EXPECT_EQ(outside->GetRefCount(), 3);
    EXPECT_EQ(outside->GetInternalRefCount(), 2);

    outside.Reset();
    EXPECT_EQ(breakCalls, 1);
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCountedObject, ReleaseOfAnotherOutsideReferenceDoesNotBreakCycles)
{
    int destroyed = 0;
    int breakCalls = 0;
    RCPtr<Cyclic> first(new Cyclic(&destroyed, &breakCalls));
    first->AddSelfReference();
    RCPtr<Cyclic> second(first);
    // The total falls from 3 to 2 with 1 internal, so an outside holder remains and no break is
    // asked for. The reset of first then leaves 1 of 1.
    second.Reset();
    EXPECT_EQ(breakCalls, 0);
    first.Reset();
    EXPECT_EQ(breakCalls, 1);
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCountedObject, CycleLeftInPlaceIsBrokenOnTheNextLastRelease)
{
    int destroyed = 0;
    int breakCalls = 0;
    // The raw pointer is kept because outside is empty after its reset, while the object lives on
    // through its self reference.
    auto* object = new Cyclic(&destroyed, &breakCalls);
    RCPtr<Cyclic> outside(object);
    object->AddSelfReference();
    object->mKeepOnce = true;

    outside.Reset();
    EXPECT_EQ(breakCalls, 1);
    EXPECT_EQ(destroyed, 0);
    // The one reference left is the pointer in mSelf.
    EXPECT_EQ(object->GetRefCount(), 1);

    // A new outside holder taken from the part; letting it go asks again.
    RCPtr<Cyclic> again(object->mSelf.front());
    // Back from 2 to 1 with 1 internal: the same condition as before, so the request is repeated,
    // and this time it is granted.
    again.Reset();
    EXPECT_EQ(breakCalls, 2);
    EXPECT_EQ(destroyed, 1);
}

// With an internal count of 0 the last release goes straight to destruction, and the override is
// not called.
TEST(RefCountedObject, ObjectWithoutInternalReferencesIsNeverAskedToBreakCycles)
{
    int destroyed = 0;
    int breakCalls = 0;
    RCPtr<Cyclic> outside(new Cyclic(&destroyed, &breakCalls));
    RCPtr<Cyclic> copy(outside);
    copy.Reset();
    outside.Reset();
    EXPECT_EQ(breakCalls, 0);
    EXPECT_EQ(destroyed, 1);
}

// The base version breaks nothing and only reports: S_OK with one holder and no internal
// references, E_FAIL with a second holder or with an internal reference.
TEST(RefCountedObject, BaseReleaseCircularReferencesTestsHoldersAndInternalReferences)
{
    RCPtr<Counted> held(new Counted);
    EXPECT_EQ(held->ReleaseCircularReferences(), S_OK);

    RCPtr<Counted> second(held);
    EXPECT_EQ(held->ReleaseCircularReferences(), E_FAIL);
    second.Reset();

    // Adjusted by hand with no pointer behind it, so it has to be taken back before the test ends.
    held->AdjustInternalReferences(1);
    EXPECT_EQ(held->ReleaseCircularReferences(), E_FAIL);
    held->AdjustInternalReferences(-1);
    EXPECT_EQ(held->ReleaseCircularReferences(), S_OK);
}

// The argument is a signed change, not a new value: 3 and then -3 end at 0.
TEST(RefCountedObject, AdjustInternalReferencesTakesSeveralAtOnce)
{
    RCPtr<Counted> held(new Counted);
    held->AdjustInternalReferences(3);
    EXPECT_EQ(held->GetInternalRefCount(), 3);
    held->AdjustInternalReferences(-3);
    EXPECT_EQ(held->GetInternalRefCount(), 0);
}

// Marking an object unshareable is refused once two pointers hold it, since they already share it.
// Clearing the mark is allowed at any of the counts tried here.
TEST(RefCountedObject, SetUnshareableOnlyWhileHeldAtMostOnce)
{
    auto* object = new Counted;
    object->SetUnshareable(true); // held by none
    EXPECT_FALSE(object->IsShareable());
    object->SetUnshareable(false);

    RCPtr<Counted> first(object);
    first->SetUnshareable(true); // held once
    EXPECT_FALSE(first->IsShareable());
    first->SetUnshareable(false);

    RCPtr<Counted> second(first);
    try {
        second->SetUnshareable(true);
        FAIL() << "expected a runtime error";
    } catch (const std::runtime_error& error) {
        // The expected text names the throwing method and its source file, so renaming or moving
        // either means changing this line as well.
        EXPECT_TRUE(IsExceptionText(error.what(), "Runtime Error", {}, "ZEK::LRefCountedObject::SetUnshareable",
                                    "ZEKFramework/ObjectBase/RefCountedObject.cpp"));
    }
    // The refused call left the object as it was.
    EXPECT_TRUE(second->IsShareable());
    second->SetUnshareable(false);
    EXPECT_TRUE(second->IsShareable());
}

TEST(RefCountedObject, CopyingAPointerToAnUnshareableBufferCopiesTheBuffer)
{
    ConstRCPtr<LIBuffer> first = CreateExactBuffer(4);
    // Four bytes take in the terminating zero, which the string comparison on the copy relies on.
    std::memcpy(first->GetData(), "abc", 4);
    // SetUnshareable needs a modifiable object, while the pointer gives read-only access.
    const_cast<LIBuffer*>(first.Get())->SetUnshareable(true);

    ConstRCPtr<LIBuffer> second(first);
    ASSERT_TRUE(second);
    EXPECT_NE(second.Get(), first.Get());
    EXPECT_EQ(second->GetSize(), 4u);
    EXPECT_STREQ(static_cast<const char*>(second->GetData()), "abc");
    EXPECT_TRUE(second->IsShareable());
    // Each buffer ends with one holder: the copy belongs to second alone, and the original has got
    // back the reference taken during construction. The unshareable mark is not passed on to the
    // copy.
    EXPECT_EQ(second->GetRefCount(), 1);
    EXPECT_FALSE(first->IsShareable());
    EXPECT_EQ(first->GetRefCount(), 1);
}

TEST(RefCountedObject, AssigningAnUnshareableObjectStoresACopy)
{
    RCPtr<Copyable> original(new Copyable(7));
    original->SetUnshareable(true);
    RCPtr<Copyable> target(new Copyable(1));
    // The target lets go of its object with value 1 and receives a new one with value 7, not the
    // original.
    target = original;
    ASSERT_TRUE(target);
    EXPECT_NE(target.Get(), original.Get());
    EXPECT_EQ(target->mValue, 7);
    EXPECT_EQ(target->GetRefCount(), 1);
    EXPECT_EQ(original->GetRefCount(), 1);

    // Through a converting constructor to the base type as well.
    ConstRCPtr<LRefCountedObject> asBase(original);
    // Both sides are compared as base pointers, because asBase holds the base type.
    EXPECT_NE(asBase.Get(), static_cast<const LRefCountedObject*>(original.Get()));
    EXPECT_EQ(original->GetRefCount(), 1);
}

TEST(RefCountedObject, UnshareableObjectWithoutCopyThrowsAndKeepsItsCount)
{
    int destroyed = 0;
    RCPtr<Counted> first(new Counted(&destroyed));
    first->SetUnshareable(true);

    try {
        // Counted does not override CreateCopy, so the base version throws from inside the
        // constructor.
        RCPtr<Counted> second(first);
        FAIL() << "expected a logic error";
    } catch (const std::logic_error& error) {
        EXPECT_TRUE(IsExceptionText(error.what(), "Logic Error", {"CreateCopy() not implemented for RefCountedObject"},
                                    "ZEK::LRefCountedObject::CreateCopy",
                                    "ZEKFramework/ObjectBase/RefCountedObject.cpp"));
    }
    // The failed construction gave its reference back.
    EXPECT_EQ(first->GetRefCount(), 1);

    // A failed assignment leaves the pointer holding the object.
    RCPtr<Counted> target;
    // Unlike the constructor, the assignment keeps the reference it took before the copy was
    // attempted. That is why the count is 2 until target is reset.
    EXPECT_THROW(target = first, std::logic_error);
    EXPECT_EQ(target.Get(), first.Get());
    EXPECT_EQ(first->GetRefCount(), 2);
    target.Reset();

    first->SetUnshareable(false);
    first.Reset();
    EXPECT_EQ(destroyed, 1);
}

// Here CreateCopy succeeds but returns a Counted, which an RCPtr<WrongCopy> cannot hold. The copy
// is destroyed, the original's reference is given back and the target ends empty, whereas a
// CreateCopy that throws leaves the target holding the original.
TEST(RefCountedObject, CopyOfTheWrongTypeLeavesThePointerEmptyAndThrows)
{
    int destroyed = 0;
    RCPtr<WrongCopy> first(new WrongCopy(&destroyed));
    first->SetUnshareable(true);

    RCPtr<WrongCopy> target;
    try {
        target = first;
        FAIL() << "expected a logic error";
    } catch (const std::logic_error& error) {
        // The throwing method belongs to a class template, so its name in the text contains the
        // type name, which is built here the same way.
        const std::string name = TypeName(typeid(WrongCopy));
        EXPECT_TRUE(IsExceptionText(error.what(), "Logic Error", {name},
                                    "ZEK::ConstRCPtr<" + name + "," + name + " *>::Unshare",
                                    "ZEKFramework/ObjectBase/RefCountedObject.h"));
    }
    EXPECT_FALSE(target);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(destroyed, 1); // the rejected copy is gone

    first->SetUnshareable(false);
    first.Reset();
    // The first destruction was the rejected copy, the second is the original.
    EXPECT_EQ(destroyed, 2);
}

// Resetting, copying, downcasting and converting an empty pointer all work and give an empty
// pointer again.
TEST(RefCountedObject, EmptyPointers)
{
    RCPtr<Counted> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.Get(), nullptr);
    empty.Reset();
    RCPtr<Counted> copy(empty);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(RCPtr<DerivedCounted>::Downcast(empty));
    ConstRCPtr<LRefCountedObject> base(empty);
    EXPECT_FALSE(base);
}

TEST(RefCountedObject, DowncastGivesTheObjectOrEmptyAndLeavesTheSource)
{
    RCPtr<Counted> derived(new DerivedCounted);
    RCPtr<DerivedCounted> cast = RCPtr<DerivedCounted>::Downcast(derived);
    ASSERT_TRUE(cast);
    // Compared as Counted pointers, so that both sides have the same type.
    EXPECT_EQ(static_cast<Counted*>(cast.Get()), derived.Get());
    // The cast result takes a reference of its own and the source keeps its one, giving 2. A
    // failed cast takes none, as the count of 1 below shows.
    EXPECT_EQ(derived->GetRefCount(), 2);

    RCPtr<Counted> plain(new Counted);
    EXPECT_FALSE(RCPtr<DerivedCounted>::Downcast(plain));
    EXPECT_EQ(plain->GetRefCount(), 1);

    // DynamicCast of the read-only pointer follows the same rule.
    ConstRCPtr<LRefCountedObject> base(derived);
    EXPECT_TRUE(ConstRCPtr<DerivedCounted>::DynamicCast(base));
    // Copyable and DerivedCounted share only the base, so the cast fails at run time and gives an
    // empty pointer.
    EXPECT_FALSE(ConstRCPtr<Copyable>::DynamicCast(base));
}

// Nothing reached through a read-only pointer is modifiable: its raw pointer is
// read-only, no modifiable pointer is made from it (by construction, Downcast or
// taking over its reference), and the one way out is the named const cast.
static_assert(std::is_same_v<decltype(std::declval<const ConstRCPtr<Counted>&>().RawPointer()), const Counted*>);
static_assert(std::is_same_v<decltype(std::declval<const ConstRCPtr<Counted>&>().Get()), const Counted*>);
static_assert(!std::is_constructible_v<RCPtr<Counted>, const ConstRCPtr<Counted>&>);
// The step from derived to base must not open a way round the const rule either.
static_assert(!std::is_constructible_v<RCPtr<Counted>, const ConstRCPtr<DerivedCounted>&>);
static_assert(!std::is_assignable_v<RCPtr<Counted>&, const ConstRCPtr<Counted>&>);
// Inside a requires expression a call that does not compile makes the concept false instead of
// stopping the build, so the absence of an operation can be asserted.
template <class P>
concept DowncastsFrom = requires(const P& p) { RCPtr<DerivedCounted>::Downcast(p); };
template <class P>
concept DetachesItsReference = requires(P& p) { p.DetachRaw(); };
static_assert(!DowncastsFrom<ConstRCPtr<Counted>>);
// Shows that the concept can be true, so the negative check above does not pass merely because the
// expression is malformed.
static_assert(DowncastsFrom<RCPtr<Counted>>);
static_assert(!DetachesItsReference<ConstRCPtr<Counted>>);

TEST(RefCountedObject, ConstCastGivesModifiableAccessToTheSameObject)
{
    const ConstRCPtr<Counted> readOnly(new Counted);
    // The raw form takes no reference, so the count stays 1 and readOnly has to outlive raw. The
    // RCPtr form below is a holder of its own and makes it 2 while it lives.
    Counted* raw = ConstCastRawPointer(readOnly);
    EXPECT_EQ(raw, readOnly.Get());
    EXPECT_EQ(readOnly->GetRefCount(), 1);
    {
        const RCPtr<Counted> writable = ConstCastRCPtr(readOnly);
        EXPECT_EQ(writable.Get(), raw);
        EXPECT_EQ(readOnly->GetRefCount(), 2);
    }
    EXPECT_EQ(readOnly->GetRefCount(), 1);
    EXPECT_FALSE(ConstCastRCPtr(ConstRCPtr<Counted>()));
    EXPECT_EQ(ConstCastRawPointer(ConstRCPtr<Counted>()), nullptr);
}

// Covers three ways to assign what is already held: from another pointer to the object, from the
// pointer itself and from its raw address. Both holders remain, so the count stays 2 each time.
TEST(RefCountedObject, AssigningTheHeldObjectChangesNothing)
{
    RCPtr<Counted> first(new Counted);
    RCPtr<Counted> second(first);
    EXPECT_EQ(first->GetRefCount(), 2);
    first = second;
    EXPECT_EQ(first->GetRefCount(), 2);
    auto& self = first;
    first = self;
    EXPECT_EQ(first->GetRefCount(), 2);
    first = first.Get();
    EXPECT_EQ(first->GetRefCount(), 2);
}

TEST(RefCountedObject, AssignmentReleasesThePreviousObject)
{
    int destroyed = 0;
    RCPtr<Counted> pointer(new Counted(&destroyed));
    // The first object loses its only holder here, so the counter reads 1 at once; assigning null
    // does the same to the second.
    pointer = new Counted(&destroyed);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(pointer->GetRefCount(), 1);
    pointer = nullptr;
    EXPECT_EQ(destroyed, 2);
}

// Counted overrides neither method, so both calls reach the base versions. The first exception
// leaves the object usable for the second call.
TEST(RefCountedObject, BaseUndoAndCreateCopyThrowTheirTexts)
{
    RCPtr<Counted> object(new Counted);
    try {
        object->Undo();
        FAIL();
    } catch (const std::logic_error& error) {
        EXPECT_TRUE(IsExceptionText(error.what(), "Logic Error", {"Undo() not implemented for RefCountedObject"},
                                    "ZEK::LRefCountedObject::Undo", "ZEKFramework/ObjectBase/RefCountedObject.cpp"));
    }
    try {
        object->CreateCopy();
        FAIL();
    } catch (const std::logic_error& error) {
        EXPECT_TRUE(IsExceptionText(error.what(), "Logic Error", {"CreateCopy() not implemented for RefCountedObject"},
                                    "ZEK::LRefCountedObject::CreateCopy",
                                    "ZEKFramework/ObjectBase/RefCountedObject.cpp"));
    }
}

TEST(RefCountedObject, DefaultToStringNamesTheDynamicType)
{
    RCPtr<LRefCountedObject> plain(new LRefCountedObject);
    EXPECT_EQ(Narrow(plain->ToString()), "LRefCountedObject::ToString() not overridden. Returning TypeName: " +
                                             TypeName(typeid(LRefCountedObject)));
    EXPECT_EQ(TypeName(typeid(LRefCountedObject)), "ZEK::LRefCountedObject");

    ConstRCPtr<LRefCountedObject> derived(new DerivedCounted);
    const std::string text = Narrow(derived->ToString());
    // Through a base pointer the text still names the derived class, so the type is looked up at
    // run time.
    EXPECT_NE(text.find(TypeName(typeid(DerivedCounted))), std::string::npos) << text;
}

// The handle identifies the object, not the pointer: a and b share one object, while c holds
// another that is alive at the same time.
TEST(RefCountedObject, GetHandleIsStablePerObject)
{
    ConstRCPtr<Counted> a(new Counted);
    ConstRCPtr<Counted> b(a);
    ConstRCPtr<Counted> c(new Counted);
    EXPECT_EQ(ConstRCPtr<Counted>::GetHandle(a), ConstRCPtr<Counted>::GetHandle(b));
    EXPECT_NE(ConstRCPtr<Counted>::GetHandle(a), ConstRCPtr<Counted>::GetHandle(c));
}

// Four threads with 20000 rounds of two new references each make 160000 increments and as many
// releases. A lost update would show as a wrong final count or a wrong number of destructions.
TEST(RefCountedObject, PointersCopiedAndReleasedOnManyThreadsDestroyOnce)
{
    int destroyed = 0;
    {
        ConstRCPtr<Counted> shared(new Counted(&destroyed));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // Captured by value, so each thread works from a counted pointer of its own.
            threads.emplace_back([shared] {
                for (int i = 0; i < 20000; ++i) {
                    ConstRCPtr<Counted> copy(shared);
                    ConstRCPtr<Counted> another;
                    another = copy;
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        // Read only after the joins, when the threads' pointers are gone and shared is the last
        // holder.
        EXPECT_EQ(shared->GetRefCount(), 1);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCountedObject, CopiesOfAnUnshareableObjectOnManyThreadsKeepTheOriginalAlone)
{
    // Every thread copies from its own pointer to one shared source: each
    // copy must be a private object, and the source keeps a count of 1.
    RCPtr<Copyable> source(new Copyable(3));
    source->SetUnshareable(true);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        // The source is captured by reference because capturing it by value would copy the
        // unshareable object itself, and the thread would then no longer use the common source.
        threads.emplace_back([&source, &wrong] {
            for (int i = 0; i < 2000; ++i) {
                ConstRCPtr<Copyable> copy(source);
                // Failures are summed in an atomic and checked once after the joins. A copy is
                // wrong if it is the source itself, has lost the value 3 or has a second holder.
                if (copy.Get() == source.Get() || copy->mValue != 3 || copy->GetRefCount() != 1) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(source->GetRefCount(), 1);
    source->SetUnshareable(false);
}
