// Checks a framework exception text part by part: the kind, the details and the
// function exactly, then the source file of the throw and "Line " with a line
// number. The number itself is not checked: it moves whenever the file changes.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace ZEK::Test {

inline ::testing::AssertionResult IsExceptionText(std::string_view text, std::string_view kind,
                                                  std::initializer_list<std::string_view> details,
                                                  std::string_view function, std::string_view path)
{
    std::string expected(kind);
    for (std::string_view detail : details) {
        expected += " : ";
        expected += detail;
    }
    expected += " : ";
    expected += function;
    expected += " : ";
    expected += path;
    expected += " : Line ";
    const bool partsMatch = text.substr(0, expected.size()) == expected;
    const std::string_view line = partsMatch ? text.substr(expected.size()) : std::string_view();
    const bool isLine = !line.empty() && line.size() <= 6 && line[0] != '0' &&
                        line.find_first_not_of("0123456789") == std::string_view::npos;
    if (partsMatch && isLine) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "text    \"" << text << "\"\nexpected \"" << expected << "<line>\"";
}

// The text of what action throws, or "(nothing thrown)".
inline std::string ThrownText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

} // namespace ZEK::Test
