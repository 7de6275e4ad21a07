// The error every host call, library call and add-on procedure raises: a 32-bit number,
// the source that raised it and a description, like the platform's automation errors.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace host {

class AutomationError : public std::runtime_error {
public:
    AutomationError(std::int32_t number, std::string source, std::string description)
        : std::runtime_error(description),
          number_(number),
          source_(std::move(source)),
          description_(std::move(description)) {}

    std::int32_t number() const { return number_; }
    const std::string& source() const { return source_; }
    const std::string& description() const { return description_; }

    // The same error raised again under another source (how the settings store and the
    // file utilities pass errors on to their caller).
    AutomationError WithSource(std::string source) const {
        return AutomationError(number_, std::move(source), description_);
    }

private:
    std::int32_t number_;
    std::string source_;
    std::string description_;
};

// Error numbers raised by the host and the runtime. The add-on tests for some of them by
// value, so they are part of the interface.
namespace err {
// value cannot take the type
constexpr std::int32_t TypeMismatch = 13;
// a file (or the payment library) is missing
constexpr std::int32_t FileNotFound = 53;
constexpr std::int32_t PathNotFound = 76;
constexpr std::int32_t PermissionDenied = 70;
// invalid procedure call or argument
constexpr std::int32_t InvalidArgument = 5;
// a number or date beyond the range of its type
constexpr std::int32_t Overflow = 6;
// 0x80041002: no table, field or property of that name
constexpr std::int32_t ItemNotFound = -2147217406;
// 0x80041082: the record is no longer there
constexpr std::int32_t RecordGone = -2147217278;
// 0x80041083: EOF, nothing positioned
constexpr std::int32_t NoCurrentRecord = -2147217277;
// 0x80041084: expression cannot be compiled
constexpr std::int32_t SyntaxError = -2147217276;
// 0x80041085: expression failed at run time
constexpr std::int32_t EvaluationError = -2147217275;
// 0x80041086: write needs database rights
constexpr std::int32_t NoRights = -2147217274;
// 0x80041087: the database file refused a write
constexpr std::int32_t Storage = -2147217273;
}  // namespace err

}  // namespace host
