// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <string>

// Names each case of a parameterised suite by its `name` member, so that test lists and CTest's
// lines read "Suite.Test/Name" instead of an index or a dump of the parameter's bytes.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};
