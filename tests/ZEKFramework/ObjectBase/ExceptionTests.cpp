#include "ZEKFramework/ObjectBase/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ZEK;

TEST(FormatResultCode, WritesLowercaseHexOfTheUnsignedCode)
{
    const struct {
        ZEKRESULT code;
        const char* text;
    } cases[] = {
        {0, "ZEKRESULT = 0"},
        {1, "ZEKRESULT = 1"},
        {E_FAIL, "ZEKRESULT = 80004005"},
        {E_INVALIDARG, "ZEKRESULT = 80070057"},
        {E_NOTIMPL, "ZEKRESULT = 80004001"},
        {E_ABORT, "ZEKRESULT = 80004004"},
        {static_cast<ZEKRESULT>(0x8000A020u), "ZEKRESULT = 8000a020"},
        {0xABC, "ZEKRESULT = abc"},
        {-1, "ZEKRESULT = ffffffff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatResultCode(c.code), c.text);
}

TEST(ExceptionText, JoinsItsPartsWithSpacedColons)
{
    EXPECT_EQ(ExceptionText("Runtime Error", {}, "F", "a/b.cpp", 31), "Runtime Error : F : a/b.cpp : Line 31");
    EXPECT_EQ(ExceptionText("Out of Range", {"Unknown Path ID."}, "ZEK::X::GetFolder", "p.h", 7),
              "Out of Range : Unknown Path ID. : ZEK::X::GetFolder : p.h : Line 7");
    EXPECT_EQ(ExceptionText("Logic Error", {"Null Pointer", "Child Control Not Found"}, "G", "q.cpp", 1200),
              "Logic Error : Null Pointer : Child Control Not Found : G : q.cpp : Line 1200");
}

TEST(ResultCheck, PassesSuccessesAndThrowsTheWholeTextForFailures)
{
    EXPECT_NO_THROW(ZEK_CHECK_RESULT(0, "F"));
    EXPECT_NO_THROW(ZEK_CHECK_RESULT(1, "F"));
    EXPECT_NO_THROW(CheckResult(0x7fffffff, "F", "f.cpp", 1));

    try {
        CheckResult(E_FAIL, "LUpdateProcessor::Initialize", "Panel/Engine/UpdateProcessor.cpp", 53);
        FAIL() << "expected a failed-result exception";
    } catch (const Exception<FailedResultException>& error) {
        EXPECT_STREQ(error.What(), "Failed Result : ZEKRESULT = 80004005 : LUpdateProcessor::Initialize : "
                                   "Panel/Engine/UpdateProcessor.cpp : Line 53");
        EXPECT_STREQ(error.What(), error.what());
    }
}

TEST(ResultCheck, MacroRecordsTheSourcePathRelativeToTheRepository)
{
    const int line = __LINE__ + 2;
    try {
        ZEK_CHECK_RESULT(E_INVALIDARG, "Caller");
        FAIL();
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), "Failed Result : ZEKRESULT = 80070057 : Caller : "
                                             "tests/ZEKFramework/ObjectBase/ExceptionTests.cpp : Line " +
                                                 std::to_string(line));
    }
}

TEST(Exception, ThrowFunctionsThrowTheirKindsWithTheText)
{
    const struct {
        std::function<void()> thrower;
        std::function<bool(const std::exception&)> isKind;
    } cases[] = {
        {[] { ThrowLogicError("a"); }, [](const std::exception& e) { return dynamic_cast<const std::logic_error*>(&e) != nullptr; }},
        {[] { ThrowLogicError(std::string("a")); }, [](const std::exception& e) { return dynamic_cast<const std::logic_error*>(&e) != nullptr; }},
        {[] { ThrowRuntimeError("a"); }, [](const std::exception& e) { return dynamic_cast<const std::runtime_error*>(&e) != nullptr; }},
        {[] { ThrowRuntimeError(std::string("a")); }, [](const std::exception& e) { return dynamic_cast<const std::runtime_error*>(&e) != nullptr; }},
        {[] { ThrowOutOfRange("a"); }, [](const std::exception& e) { return dynamic_cast<const std::out_of_range*>(&e) != nullptr; }},
        {[] { ThrowDomainError("a"); }, [](const std::exception& e) { return dynamic_cast<const std::domain_error*>(&e) != nullptr; }},
        {[] { ThrowInvalidArgument("a"); }, [](const std::exception& e) { return dynamic_cast<const std::invalid_argument*>(&e) != nullptr; }},
        {[] { ThrowFailedResult("a"); }, [](const std::exception& e) { return dynamic_cast<const FailedResultException*>(&e) != nullptr; }},
    };
    for (const auto& c : cases) {
        try {
            c.thrower();
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception& error) {
            EXPECT_TRUE(c.isKind(error));
            EXPECT_STREQ(error.what(), "a");
            const auto* base = dynamic_cast<const ExceptionBase*>(&error);
            ASSERT_NE(base, nullptr);
            EXPECT_STREQ(base->What(), "a");
        }
    }
}

TEST(Exception, RuntimeErrorIsCaughtByEveryBaseWithTheSameText)
{
    const std::string text = ExceptionText("Runtime Error", {"read"}, "ZEK::File::Read", "f.cpp", 9);
    std::string viaRuntime, viaStd, viaBase;
    try {
        ThrowRuntimeError(text);
    } catch (const std::runtime_error& error) {
        viaRuntime = error.what();
    }
    try {
        ThrowRuntimeError(text);
    } catch (const std::exception& error) {
        viaStd = error.what();
    }
    try {
        ThrowRuntimeError(text);
    } catch (const ExceptionBase& error) {
        viaBase = error.What();
    }
    EXPECT_EQ(viaRuntime, text);
    EXPECT_EQ(viaStd, text);
    EXPECT_EQ(viaBase, text);
}

TEST(Exception, BadAllocKeepsNoText)
{
    try {
        ThrowBadAlloc("Bad Alloc : out of blocks : F : f.cpp : Line 1");
        FAIL();
    } catch (const std::bad_alloc& error) {
        EXPECT_STREQ(error.what(), "bad allocation");
        const auto* base = dynamic_cast<const ExceptionBase*>(&error);
        ASSERT_NE(base, nullptr);
        EXPECT_STREQ(base->What(), "bad allocation");
    }
}

TEST(Exception, CopiesKeepTheText)
{
    Exception<std::domain_error> original(std::string("Domain Error : x : F : f.cpp : Line 2"));
    Exception<std::domain_error> copy(original);
    EXPECT_STREQ(copy.What(), original.What());
    Exception<FailedResultException> failed("t");
    Exception<FailedResultException> failedCopy(failed);
    EXPECT_STREQ(failedCopy.What(), "t");
}
