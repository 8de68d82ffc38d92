#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

// The platform's error kinds. Each carries its message text; callers compare the text.

// An operation or an input the code does not handle.
class NotSupportedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A stream ended before the bytes a reader needed.
class EndOfFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be opened or read.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text that is not a number of the requested form.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A number outside the range of the requested type.
class OverflowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An index outside the bounds of an array or record.
class IndexOutOfRangeError : public std::out_of_range {
public:
    IndexOutOfRangeError() : std::out_of_range("Index was outside the bounds of the array.") {}
    using std::out_of_range::out_of_range;
};

} // namespace Engine
