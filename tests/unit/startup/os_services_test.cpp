/*
 * Exercises the Linux services for locale, device id, environment variables, shared libraries and
 * timing against the real system. Strings returned by the device id and environment calls belong
 * to the caller and go back through MemoryManager::Free.
 */
#include "Files/Support/Linux/NativeLibrary.h"
#include "Files/Support/Linux/OSInfo.h"
#include "Files/Support/Linux/Timing.h"
#include "Platform/MemoryManager.h"
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(OSInfo, LanguageComesFromTheTimeLocale) {
    const char* saved = setlocale(LC_TIME, nullptr);
    // A later setlocale call may overwrite the text behind the returned pointer, so the name is
    // copied before the locale changes.
    std::string previous = saved ? saved : "C";
    setlocale(LC_TIME, "C");
    EXPECT_STREQ(OS_GetLanguage(), "C");
    // This locale may not be installed, in which case the check is skipped. The expected "C." is
    // the first two characters of its name.
    if (setlocale(LC_TIME, "C.UTF-8")) {
        EXPECT_STREQ(OS_GetLanguage(), "C.");
    }
    setlocale(LC_TIME, previous.c_str());
    EXPECT_STREQ(OS_GetRegion(), "us");
}

TEST(OSInfo, DeviceIdIsStableAndNeverTheRawMachineId) {
    char* first = nullptr;
    char* second = nullptr;
    OS_GetDeviceId(&first);
    OS_GetDeviceId(&second);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, second);
    if (strcmp(first, "NOT YET SUPPORTED") != 0) {
        EXPECT_EQ(strlen(first), 32u);
        // strspn counts the leading characters found in the set, so 32 means that the whole id is
        // lowercase hex.
        EXPECT_EQ(strspn(first, "0123456789abcdef"), 32u);
        if (FILE* file = fopen("/etc/machine-id", "r")) {
            char raw[64] = "";
            EXPECT_NE(fgets(raw, sizeof raw, file), nullptr);
            fclose(file);
            EXPECT_EQ(strstr(raw, first), nullptr);
        }
    }
    MemoryManager::Free(first);
    MemoryManager::Free(second);
}

TEST(OSInfo, EnvironmentVariablesAreCopied) {
    setenv("QX_TEST_VARIABLE", "value 1", 1);
    char* value = OS_GetEnvironmentVariable("QX_TEST_VARIABLE");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "value 1");
    MemoryManager::Free(value);
    unsetenv("QX_TEST_VARIABLE");
    EXPECT_EQ(OS_GetEnvironmentVariable("QX_TEST_VARIABLE"), nullptr);
    EXPECT_EQ(OS_GetEnvironmentVariable(nullptr), nullptr);
}

TEST(NativeLibrary, KeepsTheLastOpenErrorAndFindsPlainSymbols) {
    EXPECT_EQ(Extension_DLOpen("/nonexistent/libnothing.so"), nullptr);
    EXPECT_NE(strstr(Extension_DLError(), "libnothing.so"), nullptr);

    // A null path asks for the running program itself, through which the C library's strlen can be
    // found.
    void* self = Extension_DLOpen(nullptr);
    ASSERT_NE(self, nullptr);
    int kind = 0;
    EXPECT_NE(Extension_DLSym(self, "strlen", &kind), nullptr);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(Extension_DLSym(self, "qx_no_such_function", &kind), nullptr);
    EXPECT_EQ(kind, 0);
    std::string longName(2000, 'n');
    EXPECT_EQ(Extension_DLSym(self, longName.c_str(), &kind), nullptr);
    Extension_DLClose(self);
    Extension_DLClose(nullptr);
}

TEST(Timing, ClockRestartsAndSleepsAreCapped) {
    Timing_Init();
    int64_t start = Timing_Time();
    EXPECT_GE(start, 0);
    // Times are in microseconds, so this allows one second between the restart of the clock and
    // the first reading.
    EXPECT_LT(start, 1000000);

    // Zero and negative lengths must simply return.
    Timing_Sleep(0, true);
    Timing_Sleep(-5, false);
    Timing_Sleep(5000, true);
    int64_t afterPrecise = Timing_Time();
    EXPECT_GE(afterPrecise - start, 5000);

    // Ten seconds asked for, three given.
    Timing_Sleep(10000000, false);
    int64_t waited = Timing_Time() - afterPrecise;
    EXPECT_GE(waited, 3000000);
    // The limit leaves room for a slow machine but stays below the ten seconds asked for, so an
    // uncapped sleep fails here.
    EXPECT_LT(waited, 9000000);
}

}  // namespace
