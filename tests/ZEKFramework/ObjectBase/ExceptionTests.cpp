/*
 * Checks the texts and types of the framework's exceptions. ExceptionText joins a kind, optional
 * details, a function name and the caller's place into one string. The Throw functions put a text
 * into an exception that can be caught as its own kind or as ExceptionBase, and CheckResult builds
 * and throws such a text for failed codes. Expected places come from kThisFile and __LINE__, so
 * the layout of the throwing lines is part of these tests.
 */
#include "ZEKFramework/ObjectBase/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <source_location>
#include <string>

using namespace ZEK;

TEST(FormatResultCode, WritesLowercaseHexOfTheUnsignedCode)
{
    // The digits have no prefix and no leading zeros, so 0xABC gives abc. Negative codes are read
    // as unsigned 32-bit values, so -1 gives ffffffff.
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
    for (const auto& c : cases) {
        EXPECT_EQ(FormatResultCode(c.code), c.text);
    }
}

namespace {

// The path this file's throw sites give: relative to the repository.
constexpr const char* kThisFile = "tests/ZEKFramework/ObjectBase/ExceptionTests.cpp";

// A helper that throws on behalf of its caller, the way the framework's own do.
[[noreturn]] void RefuseForCaller(const char* detail, std::source_location where = std::source_location::current())
{
    // A default argument of source_location::current() is evaluated where the function is called,
    // so where names the caller's line. Passing it on keeps ExceptionText from recording this line
    // instead.
    ThrowRuntimeError(ExceptionText("Runtime Error", {detail}, "ZEK::Helper::Refuse", where));
}

} // namespace

TEST(ExceptionText, JoinsItsPartsWithSpacedColonsAndEndsWithTheCallersPlace)
{
    struct Case {
        std::string text;
        int line;
        const char* parts;
    };
    // Each __LINE__ must stay on the same line as its ExceptionText call, because the two numbers
    // are compared. The first case has no details, and the function name then follows the kind
    // without an empty part between them.
    const Case cases[] = {
        {ExceptionText("Runtime Error", {}, "F"), __LINE__, "Runtime Error : F"},
        {ExceptionText("Out of Range", {"Unknown Path ID."}, "ZEK::X::GetFolder"), __LINE__,
         "Out of Range : Unknown Path ID. : ZEK::X::GetFolder"},
        {ExceptionText("Logic Error", {"Null Pointer", "Child Control Not Found"}, "G"), __LINE__,
         "Logic Error : Null Pointer : Child Control Not Found : G"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, std::string(c.parts) + " : " + kThisFile + " : Line " + std::to_string(c.line));
    }
}

TEST(ExceptionText, AHelperThatThrowsForItsCallerGivesTheCallersPlace)
{
    // The call that throws is two lines further down, past the try. A line added between them
    // needs a larger offset.
    const int line = __LINE__ + 2;
    try {
        RefuseForCaller("Bad Element");
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Runtime Error : Bad Element : ZEK::Helper::Refuse : " +
                                                 std::string(kThisFile) + " : Line " + std::to_string(line));
    }
}

TEST(ResultCheck, PassesSuccessesAndThrowsTheWholeTextWithTheCallersPlaceForFailures)
{
    // Zero and positive codes count as success, up to the largest, 0x7fffffff. Codes with the top
    // bit set, such as E_FAIL, are negative and throw.
    EXPECT_NO_THROW(CheckResult(0, "F"));
    EXPECT_NO_THROW(CheckResult(1, "F"));
    EXPECT_NO_THROW(CheckResult(0x7fffffff, "F"));

    // The offset again points at the call inside the try, as CheckResult also records its caller's
    // place.
    const int line = __LINE__ + 2;
    try {
        CheckResult(E_FAIL, "LUpdateProcessor::Initialize");
        FAIL() << "expected a failed-result exception";
    } catch (const Exception<FailedResultException>& error) {
        EXPECT_EQ(std::string(error.What()), "Failed Result : ZEKRESULT = 80004005 : LUpdateProcessor::Initialize : " +
                                                 std::string(kThisFile) + " : Line " + std::to_string(line));
        // The framework's What and the standard what must agree, whichever one a handler uses.
        EXPECT_STREQ(error.What(), error.what());
    }
}

TEST(Exception, ThrowFunctionsThrowTheirKindsWithTheText)
{
    // Each case pairs a throwing call with a test for the type it must have. Logic and runtime
    // errors appear twice, once with a character pointer and once with a std::string.
    const struct {
        std::function<void()> thrower;
        std::function<bool(const std::exception&)> isKind;
    } cases[] = {
        {[] { ThrowLogicError("a"); },
         [](const std::exception& e) { return dynamic_cast<const std::logic_error*>(&e) != nullptr; }},
        {[] { ThrowLogicError(std::string("a")); },
         [](const std::exception& e) { return dynamic_cast<const std::logic_error*>(&e) != nullptr; }},
        {[] { ThrowRuntimeError("a"); },
         [](const std::exception& e) { return dynamic_cast<const std::runtime_error*>(&e) != nullptr; }},
        {[] { ThrowRuntimeError(std::string("a")); },
         [](const std::exception& e) { return dynamic_cast<const std::runtime_error*>(&e) != nullptr; }},
        {[] { ThrowOutOfRange("a"); },
         [](const std::exception& e) { return dynamic_cast<const std::out_of_range*>(&e) != nullptr; }},
        {[] { ThrowDomainError("a"); },
         [](const std::exception& e) { return dynamic_cast<const std::domain_error*>(&e) != nullptr; }},
        {[] { ThrowInvalidArgument("a"); },
         [](const std::exception& e) { return dynamic_cast<const std::invalid_argument*>(&e) != nullptr; }},
        {[] { ThrowFailedResult("a"); },
         [](const std::exception& e) { return dynamic_cast<const FailedResultException*>(&e) != nullptr; }},
    };
    for (const auto& c : cases) {
        try {
            c.thrower();
            // ADD_FAILURE records the failure without leaving the test, so the remaining cases
            // still run.
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception& error) {
            EXPECT_TRUE(c.isKind(error));
            EXPECT_STREQ(error.what(), "a");
            // The cast starts from a std::exception reference, so it succeeds only if the thrown
            // object has both that base and ExceptionBase.
            const auto* base = dynamic_cast<const ExceptionBase*>(&error);
            // An ASSERT, because base is dereferenced on the next line.
            ASSERT_NE(base, nullptr);
            EXPECT_STREQ(base->What(), "a");
        }
    }
}

TEST(Exception, RuntimeErrorIsCaughtByEveryBaseWithTheSameText)
{
    const std::string text = ExceptionText("Runtime Error", {"read"}, "ZEK::File::Read");
    // The texts are copied into strings because the pointers from what() and What() are not to be
    // used once the exception is gone.
    std::string viaRuntime, viaStd, viaBase;
    try {
        ThrowRuntimeError(text);
    } catch (const std::runtime_error& error) {
        viaRuntime = error.what();
    }
    // The same text is thrown again for each handler, since one throw can be caught by only one of
    // the three types.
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
        // The text passed to ThrowBadAlloc is dropped, and both what() and What() give this fixed
        // one instead. A handler therefore can't learn the place of the failure from it.
        EXPECT_STREQ(error.what(), "bad allocation");
        const auto* base = dynamic_cast<const ExceptionBase*>(&error);
        ASSERT_NE(base, nullptr);
        EXPECT_STREQ(base->What(), "bad allocation");
    }
}

TEST(Exception, CopiesKeepTheText)
{
    // Throwing or catching by value can copy an exception, so a copy has to carry the text as
    // well.
    Exception<std::domain_error> original(std::string("Domain Error : x : F : f.cpp : Line 2"));
    Exception<std::domain_error> copy(original);
    EXPECT_STREQ(copy.What(), original.What());
    Exception<FailedResultException> failed("t");
    // Repeated for the framework's own failure type, which the standard exception above doesn't
    // cover.
    Exception<FailedResultException> failedCopy(failed);
    EXPECT_STREQ(failedCopy.What(), "t");
}
