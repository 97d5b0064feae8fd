#pragma once
// Helpers of the data-structure tests: values and the ds built-ins called
// by name.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/RValueArray.h"
#include "Files/Support/Support_DSCompare.h"
#include "Files/Support/Support_DSTables.h"
#include "tests/unit/values/ValuesTestSupport.h"

// Every test starts from empty tables and the default precision, and ends
// with nothing left in them.
class DsTest : public ::testing::Test {
protected:
    void SetUp() override {
        DS_FreeAll();
        DS_SetPrecision(1e-08);
        errors.Reset();
    }
    void TearDown() override {
        DS_FreeAll();
        DS_SetPrecision(1e-08);
    }
    ErrorCapture errors;
};

// Calls a ds built-in by name with copies of the arguments; the result is
// the caller's to free.
RValue CallDs(const char* name, std::initializer_list<RValue> args);
// Calls and frees the result.
void RunDs(const char* name, std::initializer_list<RValue> args);
// A number result of a call.
double CallReal(const char* name, std::initializer_list<RValue> args);
// A string result's text ("<kind>" for other kinds).
std::string CallText(const char* name, std::initializer_list<RValue> args);
// A value's text for comparisons in tables: numbers as %g, strings quoted,
// other kinds by name.
std::string Show(const RValue& v);
