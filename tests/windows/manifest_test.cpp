// SPDX-License-Identifier: MIT
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "winapi/wide_text.h"

namespace {

// The manifest a program carries as its resource, as the system reads it when it starts it.
std::string EmbeddedManifest(const char* program) {
    const std::wstring path = L"Z:" + WideFromUtf8(program);
    const HMODULE image = ::LoadLibraryExW(
        path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (image == nullptr) {
        return {};
    }
    std::string text;
    // Resource 1 of type RT_MANIFEST (24): the manifest the system reads when it starts a program.
    if (const HRSRC found = ::FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
        found != nullptr) {
        const HGLOBAL loaded = ::LoadResource(image, found);
        const auto* bytes = static_cast<const char*>(::LockResource(loaded));
        text.assign(bytes, ::SizeofResource(image, found));
    }
    ::FreeLibrary(image);
    return text;
}

struct ProgramCase {
    const char* name;
    const char* path;
};

void PrintTo(const ProgramCase& c, std::ostream* out) {
    *out << c.name;
}

class ManifestTest : public ::testing::TestWithParam<ProgramCase> {};

// Without it a Windows that allows long paths still refuses a record or input file whose path
// is longer than 260 characters. (Wine has no such limit: only the entry can be checked here.)
TEST_P(ManifestTest, SaysTheProgramTakesPathsLongerThan260Characters) {
    const std::string manifest = EmbeddedManifest(GetParam().path);
    ASSERT_FALSE(manifest.empty()) << "no manifest in " << GetParam().path;
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                            "WindowsSettings\">true</longPathAware>"),
              std::string::npos)
        << manifest;
}

INSTANTIATE_TEST_SUITE_P(Programs, ManifestTest,
                         ::testing::Values(ProgramCase{"window", TOLVEX_WINDOW},
                                           ProgramCase{"decoder", TOLVEX_WINDOWS_DECODER}),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
