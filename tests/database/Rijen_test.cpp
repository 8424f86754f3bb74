// The comparison of rows read back as text: a failure names the value that
// differs by its column and row.
#include "Rijen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestDatabase.h"

namespace {

std::string Melding(const ::testing::AssertionResult& resultaat) {
  EXPECT_FALSE(resultaat);
  return resultaat.message();
}

TEST(GelijkeRijenTest, AFailureNamesTheFirstValueThatDiffers) {
  const struct {
    const char* Naam;
    TRijen Gekregen;
    std::string Verwacht;
    std::string Melding;
  } gevallen[] = {
      {"named column", {"1|a|x|", {"dnkey", "dvcode", "dvitem"}, ""}, "1|b|x|",
       "in column 2 (dvcode):\n  expected \"b\"\n  got      \"a\""},
      {"rows counted by their columns", {"1|a|2|b|", {"dnkey", "dvcode"}, ""}, "1|a|2|c|",
       "in column 2 (dvcode) of row 2:"},
      {"rows by line", {"1|a|\n2|b|\n", {"dnkey", "dvcode"}, "\n"}, "1|a|\n3|b|\n", "in column 1 (dnkey) of row 2:"},
      {"no names", {"a|b", {}, ""}, "a|c", "in column 2:"},
      {"a value missing", {"a|", {}, ""}, "a|b|", "1 value(s) missing, the first in column 2:\n  expected \"b\""},
      {"a value more", {"a|b|c|", {"x", "y", "z"}, ""}, "a|b|",
       "1 value(s) more than expected, the first in column 3 (z)"},
      {"a row ends early", {"a|\nb|c|\n", {}, "\n"}, "a|b|\nc|\n",
       "at value 2:\n  expected \"b\" in column 2 of row 1"},
      {"separators only", {"a|b|", {}, ""}, "a|b", "the values agree, their separators differ"},
  };
  for (const auto& g : gevallen) {
    SCOPED_TRACE(g.Naam);
    const std::string melding = Melding(GelijkeRijen("gekregen", "verwacht", g.Gekregen, g.Verwacht));
    EXPECT_NE(melding.find(g.Melding), std::string::npos) << melding;
    EXPECT_NE(melding.find("whole:\n  expected \"" + g.Verwacht + "\"\n  got      \"" + g.Gekregen.Tekst + "\""),
              std::string::npos)
        << melding;
  }
  EXPECT_TRUE(GelijkeRijen("gekregen", "verwacht", TRijen{"a|<null>|", {"x", "y"}, ""}, "a|<null>|"));
  EXPECT_TRUE(GelijkeRijen("gekregen", "verwacht", std::string("a|b"), "a|b"));
}

TEST(GelijkeRijenTest, RowsGivenOneTextEach) {
  const std::vector<std::string> verwacht{"1|a", "2|b"};
  EXPECT_TRUE(GelijkeRijen("gekregen", "verwacht", verwacht, verwacht));
  EXPECT_NE(Melding(GelijkeRijen("gekregen", "verwacht", std::vector<std::string>{"1|a", "2|c"}, verwacht))
                .find("in column 2 of row 2:\n  expected \"b\"\n  got      \"c\""),
            std::string::npos);
  EXPECT_NE(Melding(GelijkeRijen("gekregen", "verwacht", std::vector<std::string>{"1|a"}, verwacht))
                .find("2 value(s) missing, the first in column 1 of row 2"),
            std::string::npos);
}

class WaardenTest : public TDatabaseSuite<WaardenTest> {};

TEST_F(WaardenTest, TheRowsOfAStatementCarryTheirColumnNames) {
  const TRijen rijen = Database().Waarden("select 1 as een, null as twee union all select 2, 'b' order by 1");
  EXPECT_EQ(rijen.Tekst, "1|<null>|2|b|");
  EXPECT_EQ(rijen.Kolommen, (std::vector<std::string>{"een", "twee"}));
  EXPECT_NE(Melding(GelijkeRijen("rijen", "verwacht", rijen, "1|<null>|2|c|")).find("in column 2 (twee) of row 2:"),
            std::string::npos);
  EXPECT_EQ(Database().Waarden("select 1 as een union all select 2 order by 1", "\n").Tekst, "1|\n2|\n");
}

}  // namespace
