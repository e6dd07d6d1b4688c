// Names for parameterised cases: case0, case1, ... in the order of the
// values, so that a case keeps its name however its parameter prints. (CTest
// takes these names as they are: tests/CMakeLists.txt keeps CMake from
// appending the parameter's printed bytes, pointers included, to them.)
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace d88test {

struct CaseNumber {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return "case" + std::to_string(info.index);
    }
};

}  // namespace d88test
