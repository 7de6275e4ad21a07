// Names of parameterised test cases, made from a case's own words, so that gtest and ctest
// show which case failed instead of its bytes.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace kmdta::test {

// A test name from free text: letters and digits kept, any other character "_".
inline std::string TestName(std::string_view text) {
    std::string name(text);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The name generator of cases that say what they are in a `what` text.
struct NameFromWhat {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return TestName(info.param.what);
    }
};

}  // namespace kmdta::test
