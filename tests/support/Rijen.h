// Test support: rows of values written as one text ("a|b|c|"), as the tests
// compare them with the rows they expect, and a comparison that names the
// column that differs:
//   EXPECT_PRED_FORMAT2(GelijkeRijen, Database().Waarden(sql), "a|b|c|");
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The rows of a statement as one text (every value followed by "|", NULL
// written "<null>", every row followed by RijEinde), with the names of its
// columns.
struct TRijen {
  std::string Tekst;
  std::vector<std::string> Kolommen;
  std::string RijEinde;
};

// The rows of two reads of the same columns, one after the other.
TRijen operator+(TRijen eerste, const TRijen& tweede);

// Predicate formatters: equal when the texts are equal; otherwise the failure
// names the first value that differs by its row and column (by name where
// the rows carry their column names) with the expected and the actual value,
// and shows both texts whole. Values are separated by "|", rows by "\n" (or,
// for TRijen without a row end, counted by their columns).
::testing::AssertionResult GelijkeRijen(const char* gekregenExpressie, const char* verwachtExpressie,
                                        const TRijen& gekregen, const std::string& verwacht);
::testing::AssertionResult GelijkeRijen(const char* gekregenExpressie, const char* verwachtExpressie,
                                        const std::string& gekregen, const std::string& verwacht);
// Rows given one text each ("a|b|c").
::testing::AssertionResult GelijkeRijen(const char* gekregenExpressie, const char* verwachtExpressie,
                                        const std::vector<std::string>& gekregen,
                                        const std::vector<std::string>& verwacht);
