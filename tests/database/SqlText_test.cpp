#include "SqlText.h"

#include <gtest/gtest.h>

#include "DbTypes.h"

TEST(QuoteSqlText, DoublesQuotesAndKeepsEveryOtherByte) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", "''"},
      {"O'Brien", "'O''Brien'"},
      {"''", "''''''"},
      {"a\\b -- c; drop table x", "'a\\b -- c; drop table x'"},
      {"caf\xE9 \x80 \xFF", "'caf\xE9 \x80 \xFF'"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteSqlText(c.in), c.out) << c.in;
}

TEST(QuoteSqlText, RefusesNul) {
  EXPECT_THROW(QuoteSqlText(std::string("a\0b", 3)), EDatabaseError);
}

TEST(ParseNamedParameters, FindsNamesOutsideLiteralsCommentsAndCasts) {
  const auto dollar = [](std::size_t n) { return "$" + std::to_string(n); };
  const struct {
    std::string in;
    std::string out;
    std::vector<std::string> names;
  } cases[] = {
      {"select * from TBPROCITEMS where DnKeyProcedures = :nKeyProc order by DNVOLGNR",
       "select * from TBPROCITEMS where DnKeyProcedures = $1 order by DNVOLGNR", {"nKeyProc"}},
      {"insert into t (a, b) values (:A, :b)", "insert into t (a, b) values ($1, $2)", {"A", "b"}},
      {"where x = :a or y = :A", "where x = $1 or y = $2", {"a"}},
      {"select ':no', \"col:no\", x::text from t where y = :yes", "select ':no', \"col:no\", x::text from t where y = $1",
       {"yes"}},
      {"select 'it''s :no' from t -- :no\nwhere a = :p /* :no */", "select 'it''s :no' from t -- :no\nwhere a = $1 /* :no */",
       {"p"}},
      {"select E'a\\' :no' from t where a = :p", "select E'a\\' :no' from t where a = $1", {"p"}},
      {"select '10:30' from t where a = : b", "select '10:30' from t where a = : b", {}},
  };
  for (const auto& c : cases) {
    const TParsedStatement parsed = ParseNamedParameters(c.in, dollar);
    EXPECT_EQ(parsed.Text, c.out) << c.in;
    EXPECT_EQ(parsed.Names, c.names) << c.in;
  }
  const TParsedStatement repeated =
      ParseNamedParameters("a = :x and b = :y and c = :X", [](std::size_t) { return std::string("?"); });
  EXPECT_EQ(repeated.Text, "a = ? and b = ? and c = ?");
  EXPECT_EQ(repeated.Occurrences, (std::vector<std::size_t>{0, 1, 0}));
}

TEST(TabelnaamKleineLetters, LowersOnlyTheTableAfterTheFirstFrom) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"select * from TbContactAdressen where DnKey = 5", "select * from tbcontactadressen where DnKey = 5"},
      {"SELECT *\r\nFROM TbMilInrichtingen  where DVINRICHTINGNR = 'A'",
       "SELECT *  FROM tbmilinrichtingen  where DVINRICHTINGNR = 'A'"},
      {"select Max(DnKey) as MaxKey From TBOMGVERGUNNING", "select Max(DnKey) as MaxKey From tbomgvergunning"},
      {"select DvFromNaam, x from TbA", "select DvFromnaam, x from TbA"},
      {"update TbA set x = 1", "update TbA set x = 1"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TabelnaamKleineLetters(c.in), c.out) << c.in;

  // A long statement is sent whole.
  const std::string tail(6000, 'x');
  EXPECT_EQ(TabelnaamKleineLetters("select * from TbA where a = '" + tail + "'"),
            "select * from tba where a = '" + tail + "'");
}

TEST(StatementTables, TableAfterFromAndInsertTarget) {
  EXPECT_EQ(TableAfterFirstFrom("select *\nfrom   TbWorker\nwhere x = 1"), "TbWorker");
  EXPECT_EQ(TableAfterFirstFrom("select 1"), "");

  EXPECT_EQ(InsertTargetTable("INSERT INTO TbOmgVergunning (a) values ($1)"), "TbOmgVergunning");
  EXPECT_EQ(InsertTargetTable("  insert into public.tbklachten(a) select 1"), "public.tbklachten");
  EXPECT_EQ(InsertTargetTable("insert into t (a) values (1) returning dnkey"), "");
  EXPECT_EQ(InsertTargetTable("insert into t (a) values ('returning')"), "t");
  EXPECT_EQ(InsertTargetTable("update t set a = 1"), "");
}

TEST(StatementTables, InsertReturningKeyPerDialect) {
  const std::string insert = "insert into TbA (x, y) values ($1, ')')";
  EXPECT_EQ(InsertReturningKeySql(insert + ";", "dnkey", false, false), insert + " returning dnkey");
  EXPECT_EQ(InsertReturningKeySql("insert into TbA (x, y) values (?, ')')", "DnKey", true, false),
            "insert into TbA (x, y) output inserted.DnKey values (?, ')')");
  EXPECT_EQ(InsertReturningKeySql("insert into TbA default values", "DnKey", true, false),
            "insert into TbA output inserted.DnKey default values");
  EXPECT_EQ(InsertReturningKeySql("insert into TbA (x) values (?)", "DnKey", false, true),
            "insert into TbA (x) values (?) returning DnKey into ?");
}

TEST(DbValues, TimestampsRoundTripThroughText) {
  TDbTimestamp stamp;
  ASSERT_TRUE(ParseTimestamp("2024-02-29 23:59:58.123", stamp));
  EXPECT_EQ(stamp.Nanosecond, 123000000);
  EXPECT_EQ(FormatTimestamp(stamp), "2024-02-29 23:59:58.123");
  ASSERT_TRUE(ParseTimestamp("2024-02-29 23:59:58.123456", stamp));
  EXPECT_EQ(FormatTimestamp(stamp), "2024-02-29 23:59:58.123456");
  ASSERT_TRUE(ParseTimestamp("1899-12-30", stamp));
  EXPECT_EQ(DateTimeFromTimestamp(stamp).Value, 0.0);
  EXPECT_FALSE(ParseTimestamp("2024-13-01", stamp));
  EXPECT_FALSE(ParseTimestamp("infinity", stamp));

  const TDateTime value = EncodeDateTime(2025, 1, 31, 12, 30, 15, 250);
  EXPECT_EQ(DateTimeFromTimestamp(TimestampFromDateTime(value)), value);
  EXPECT_EQ(FormatFloat(0.1), "0.1");
  EXPECT_EQ(FormatFloat(1.5E-45), "1.5e-45");
}
