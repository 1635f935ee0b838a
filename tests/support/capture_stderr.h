// What a piece of code writes to standard error (or output): the one place
// the tests capture it (the utility library reports there, the framework
// logs there, help text and dumps go to standard output).
#ifndef TARROW_TESTS_SUPPORT_CAPTURE_STDERR_H
#define TARROW_TESTS_SUPPORT_CAPTURE_STDERR_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tarrow_test {

// The lines of a text, without their line breaks.
inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Runs body and returns what it wrote to standard error. Captures do not
// nest: body must not capture itself.
template <typename F> std::string capture_stderr(F&& body)
{
    testing::internal::CaptureStderr();
    std::forward<F>(body)();
    return testing::internal::GetCapturedStderr();
}

// The same, as lines.
template <typename F> std::vector<std::string> capture_stderr_lines(F&& body)
{
    return lines_of(capture_stderr(std::forward<F>(body)));
}

// Runs body and returns what it wrote to standard output. It may capture
// standard error inside (the two captures are separate).
template <typename F> std::string capture_stdout(F&& body)
{
    testing::internal::CaptureStdout();
    std::forward<F>(body)();
    return testing::internal::GetCapturedStdout();
}

} // namespace tarrow_test

#endif
