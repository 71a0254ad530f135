// SPDX-License-Identifier: MIT
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "settings/registry_profile.h"
#include "settings/settings_store.h"
#include "tests/windows/windows_test_profile.h"

namespace {

class RegistryStoreTest : public ::testing::Test {
  protected:
    void PutDword(const wchar_t* entry, std::uint32_t value) const {
        profile.PutRaw(entry, REG_DWORD, &value, sizeof value);
    }
    void PutText(const wchar_t* entry, const std::wstring& text, DWORD type = REG_SZ) const {
        profile.PutRaw(entry, type, text.c_str(),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    WindowsTestProfile profile;
    CRegistryProfile registry;
};

// The stored zero at the end stays in the result, since every whole wchar_t of the bytes is taken;
// that is why the expected texts add L'\0'.
std::wstring AsWide(const std::string& bytes) {
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()),
                        bytes.size() / sizeof(wchar_t));
}

std::uint32_t AsDword(const std::string& bytes) {
    std::uint32_t value = 0;
    EXPECT_EQ(bytes.size(), sizeof value);
    // Copies at most four bytes, so a value of the wrong size fails the check above without
    // reading past its end or writing past `value`; a missing entry gives 0.
    std::copy(bytes.begin(), bytes.begin() + std::min(bytes.size(), sizeof value),
              reinterpret_cast<char*>(&value));
    return value;
}

TEST_F(RegistryStoreTest, TheKeyIsTheCompanyThenTheProgramThenTheSection) {
    EXPECT_EQ(ProfileKeyPath(), L"Software\\Halvorn\\" + ProfileApplicationName() + L"\\TolvexUSB");
    // The test program's name, as the window's is tolvexusb.
    EXPECT_EQ(ProfileApplicationName(), L"tolvex_windows_tests");
}

TEST_F(RegistryStoreTest, EmptyProfileGivesTheDefaults) {
    AppSettings s{"other", 77, 5, ','};
    LoadSettings(s, registry);
    EXPECT_EQ(s.fileName, "VArecord.txt");
    EXPECT_EQ(s.period, 10);
    EXPECT_EQ(s.port, 1);
    EXPECT_EQ(s.separator, '.');
}

TEST_F(RegistryStoreTest, SavedValuesComeBackAndAreStoredAsTheirTypes) {
    // "Messung äöü €.txt" in UTF-8: a name the ANSI code page could not hold.
    const AppSettings saved{"C:\\logs\\Messung \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC.txt", 3600, 9,
                            ','};
    SaveSettings(saved, registry);

    AppSettings loaded;
    LoadSettings(loaded, registry);
    EXPECT_EQ(loaded.fileName, saved.fileName);
    EXPECT_EQ(loaded.period, 3600);
    EXPECT_EQ(loaded.port, 9);
    EXPECT_EQ(loaded.separator, ',');

    const auto name = profile.GetRaw(L"FileName");
    EXPECT_EQ(name.type, static_cast<unsigned long>(REG_SZ));
    EXPECT_EQ(AsWide(name.bytes),
              std::wstring(L"C:\\logs\\Messung \u00E4\u00F6\u00FC \u20AC.txt") + L'\0');
    for (const auto& [entry, value] :
         {std::pair{L"Period", 3600u}, std::pair{L"Port", 9u}, std::pair{L"Separator", 44u}}) {
        const auto raw = profile.GetRaw(entry);
        EXPECT_EQ(raw.type, static_cast<unsigned long>(REG_DWORD)) << entry;
        EXPECT_EQ(AsDword(raw.bytes), value) << entry;
    }
}

TEST_F(RegistryStoreTest, SavingUnchangedValuesStillWritesAllFour) {
    SaveSettings(AppSettings{}, registry);
    EXPECT_EQ(AsWide(profile.GetRaw(L"FileName").bytes), std::wstring(L"VArecord.txt") + L'\0');
    EXPECT_EQ(AsDword(profile.GetRaw(L"Period").bytes), 10u);
    EXPECT_EQ(AsDword(profile.GetRaw(L"Port").bytes), 1u);
    EXPECT_EQ(AsDword(profile.GetRaw(L"Separator").bytes), 46u);
}

struct RawEntry {
    const wchar_t* entry;
    DWORD type;
    std::vector<unsigned char> bytes;
};

struct StoredCase {
    const char* name;
    std::vector<RawEntry> entries;
    std::int32_t period;
    std::int32_t port;
    char separator;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages;
// otherwise it would dump the struct's bytes.
void PrintTo(const StoredCase& c, std::ostream* out) {
    *out << c.name;
}

// Lowest byte first, as REG_DWORD is stored: 300 gives 44, 1, 0, 0.
std::vector<unsigned char> Dword(std::uint32_t value) {
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

// The closing zero is included, and zeros inside the text are kept because size() counts them.
// L"5" gives four bytes, the size of a DWORD, so only its type can tell the loader that it is no
// number.
std::vector<unsigned char> WideBytes(const std::wstring& text) {
    const auto* data = reinterpret_cast<const unsigned char*>(text.c_str());
    return {data, data + (text.size() + 1) * sizeof(wchar_t)};
}

class StoredValuesTest : public RegistryStoreTest,
                         public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValuesTest, ReadWith32BitSemanticsAndWrongTypesAsMissing) {
    for (const RawEntry& e : GetParam().entries) {
        profile.PutRaw(e.entry, e.type, e.bytes.data(), static_cast<DWORD>(e.bytes.size()));
    }
    AppSettings s;
    LoadSettings(s, registry);
    EXPECT_EQ(s.period, GetParam().period);
    EXPECT_EQ(s.port, GetParam().port);
    EXPECT_EQ(s.separator, GetParam().separator);
}

// A value from 2^31 up loads as itself minus 2^32, so 4294967293 becomes -3. An entry counts only
// as a REG_DWORD of exactly four bytes: the REG_BINARY 3 has the right size and the five-byte
// value the right type, yet both leave the port at 1.
INSTANTIATE_TEST_SUITE_P(
    OddValues, StoredValuesTest,
    ::testing::Values(StoredCase{"unsigned",
                                 {{L"Period", REG_DWORD, Dword(4294967295u)},
                                  {L"Port", REG_DWORD, Dword(4294967293u)}},
                                 -1,
                                 -3,
                                 '.'},
                      StoredCase{"top bit",
                                 {{L"Period", REG_DWORD, Dword(2147483648u)},
                                  {L"Port", REG_DWORD, Dword(0)}},
                                 INT32_MIN,
                                 0,
                                 '.'},
                      StoredCase{"semicolon", {{L"Separator", REG_DWORD, Dword(59)}}, 10, 1, ';'},
                      // Only the low byte of the separator counts: 300 = 256 + 44.
                      StoredCase{"low byte", {{L"Separator", REG_DWORD, Dword(300)}}, 10, 1, ','},
                      StoredCase{"numbers as text",
                                 {{L"Period", REG_SZ, WideBytes(L"5")},
                                  {L"Port", REG_SZ, WideBytes(L"3")},
                                  {L"Separator", REG_SZ, WideBytes(L"44")}},
                                 10,
                                 1,
                                 '.'},
                      StoredCase{"other integer types",
                                 {{L"Period", REG_QWORD, {5, 0, 0, 0, 0, 0, 0, 0}},
                                  {L"Port", REG_BINARY, Dword(3)},
                                  {L"Separator", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 44}}},
                                 10,
                                 1,
                                 '.'},
                      StoredCase{"wrong sizes",
                                 {{L"Period", REG_DWORD, {5, 0, 0}},
                                  {L"Port", REG_DWORD, {3, 0, 0, 0, 0}},
                                  {L"Separator", REG_DWORD, {}}},
                                 10,
                                 1,
                                 '.'}),
    [](const ::testing::TestParamInfo<StoredCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, and they must
        // differ within the suite: "top bit" becomes top_bit.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

struct FileNameCase {
    const char* name;
    DWORD type;
    std::vector<unsigned char> bytes;
    std::string expected;
};

void PrintTo(const FileNameCase& c, std::ostream* out) {
    *out << c.name;
}

class FileNameTest : public RegistryStoreTest,
                     public ::testing::WithParamInterface<FileNameCase> {};

TEST_P(FileNameTest, IsUsedAsStoredWhenItIsAString) {
    profile.PutRaw(L"FileName", GetParam().type, GetParam().bytes.data(),
                   static_cast<DWORD>(GetParam().bytes.size()));
    AppSettings s;
    LoadSettings(s, registry);
    EXPECT_EQ(s.fileName, GetParam().expected);
}

// Drops the last wchar_t, turning the 16 bytes of L"run.txt" into 14. The input must hold at least
// one wchar_t, or the subtraction wraps around.
std::vector<unsigned char> WithoutZero(std::vector<unsigned char> bytes) {
    bytes.resize(bytes.size() - sizeof(wchar_t));
    return bytes;
}

// The length 11 keeps the part after the inner zero, which a plain literal would lose, so it is
// the loader that cuts the name to a.txt. The lone surrogate comes back as U+FFFD, three bytes in
// UTF-8. Types other than REG_SZ, and a size that is no whole number of wchar_t, give the default
// name.
INSTANTIATE_TEST_SUITE_P(
    Stored, FileNameTest,
    ::testing::Values(
        FileNameCase{"empty", REG_SZ, WideBytes(L""), ""},
        FileNameCase{"spaces and commas", REG_SZ, WideBytes(L"C:\\a b,c.txt"), "C:\\a b,c.txt"},
        FileNameCase{"without its zero", REG_SZ, WithoutZero(WideBytes(L"run.txt")), "run.txt"},
        FileNameCase{"to the first zero", REG_SZ, WideBytes(std::wstring(L"a.txt\0b.txt", 11)),
                     "a.txt"},
        FileNameCase{"unpaired surrogate", REG_SZ, WideBytes(L"a\xD800.txt"), "a\xEF\xBF\xBD.txt"},
        FileNameCase{"odd size", REG_SZ, {'a', 0, 'b'}, "VArecord.txt"},
        FileNameCase{"expandable", REG_EXPAND_SZ, WideBytes(L"%TEMP%\\r.txt"), "VArecord.txt"},
        FileNameCase{"a number", REG_DWORD, Dword(7), "VArecord.txt"},
        FileNameCase{"list", REG_MULTI_SZ, WideBytes(L"a.txt"), "VArecord.txt"}),
    [](const ::testing::TestParamInfo<FileNameCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(RegistryStoreTest, EntriesOutsideTheSectionAreNotOurs) {
    const std::uint32_t five = 5;
    const std::wstring outside = L"Software\\Halvorn\\" + ProfileApplicationName();
    ::RegSetKeyValueW(HKEY_CURRENT_USER, outside.c_str(), L"Period", REG_DWORD, &five, sizeof five);
    AppSettings s;
    LoadSettings(s, registry);
    EXPECT_EQ(s.period, 10);
}

}  // namespace
