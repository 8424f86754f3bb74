// The dataset layer against the application schema on the test cluster.
#include "DataSet.h"

#include <gtest/gtest.h>

#include "SqlText.h"
#include "TestDatabase.h"

namespace {

// One data module's worth of database objects: a connection of either
// client, its session and a log.
struct TModule {
  // The connection is opened for the chosen client and handed to the session as a plain pointer,
  // so this struct keeps the ownership.
  explicit TModule(const TTestDatabase& database, bool odbc = false)
      : Connection(database.Connect(odbc)), Session(Connection.get(), TDatabaseType::PostgreSQL, Log.Sink()) {}
  // The order of these members matters: the session is built from the log's sink and the
  // connection, so both must exist before it and are destroyed after it.
  TLogLines Log;
  std::unique_ptr<TDbConnection> Connection;
  TDbSession Session;

  // A dataset whose posted rows and deletions are written at once.
  std::unique_ptr<TClientDataSet> WriteBack(const std::string& name, const std::string& sql) {
    auto ds = std::make_unique<TClientDataSet>(Session, name);
    ds->SetCommandText(sql);
    // The handler holds a pointer to this module, so the module must outlive the dataset and stay
    // in place. The tests declare the module first, which destroys the dataset before it.
    ds->AfterPost = [this](TClientDataSet& d) { ApplyAndReport(d, Session.Log()); };
    ds->AfterDelete = ds->AfterPost;
    return ds;
  }
};

// The parameter picks the database client: false for libpq, true for ODBC. Each test of this class
// runs once with either.
class WriteBackTest : public TDatabaseSuite<WriteBackTest, ::testing::TestWithParam<bool>> {
 protected:
  // Gives the first column of the first row as text. No row and a null value both give "<null>",
  // so a check that expects a real value fails in either case. The query goes around the dataset
  // and shows what the table holds.
  static std::string One(const std::string& sql) {
    const TDbResult r = Database().Sql(sql);
    return r.Rows.empty() || r.Rows[0][0].Null ? "<null>" : r.Rows[0][0].Text;
  }
  // Marks the rows of a run with its client, so the checks of one client do not count rows written
  // by the other.
  std::string Section() const { return GetParam() ? "odbc" : "libpq"; }

};

TEST_P(WriteBackTest, InsertWritesOnlyTheGivenColumnsAndLearnsTheKey) {
  TModule m(Database(), GetParam());
  // No row has key -1, so the dataset opens empty but still knows the columns of the table.
  auto ds = m.WriteBack("TblTbWorker", "select * from TBINITIALISATIE where DnKey = -1");
  ds->Open();
  EXPECT_TRUE(ds->IsEmpty());
  ds->Append();
  ds->FieldByName("DVSECTIE").SetAsString(Section() + " insert");
  ds->FieldByName("dvItem").SetAsString("Versienummer");
  ds->FieldByName("DVSTRING").SetAsString("1.0.0");
  ds->FieldByName("DDDATUM").SetAsDateTime(EncodeDateTime(2025, 3, 4, 5, 6, 7, 890));
  ds->FieldByName("DFNUMBER2").SetAsFloat(0.1);
  ds->Post();
  // Failed writes are logged instead of thrown, so an empty log is what shows that the insert went
  // through; the change count of 0 shows that nothing is left waiting.
  EXPECT_TRUE(m.Log.Lines.empty());
  EXPECT_EQ(ds->ChangeCount(), 0);

  const std::string where = " from tbinitialisatie where dvsectie = '" + Section() + " insert'";
  EXPECT_EQ(One("select count(*)" + where), "1");
  EXPECT_PRED_FORMAT2(GelijkeRijen,
                      One("select dvitem || '|' || dvstring || '|' || dddatum || '|' || dfnumber2" + where),
                      "Versienummer|1.0.0|2025-03-04 05:06:07.89|0.1");
  EXPECT_EQ(One("select coalesce(d1logic, dvinfo, dfnumber1::text, '<none>')" + where), "<none>");
  // The key was given by the database during the insert. The session must report it, under a table
  // name in other case, and the dataset must have taken it into its current row.
  const int key = std::stoi(One("select dnkey" + where));
  EXPECT_EQ(m.Session.LastInsertKey("TbInitialisatie"), key);
  EXPECT_EQ(ds->FieldByName("DNKEY").AsInteger(), key);

  // The same row changed again is found by its key and values.
  ds->Edit();
  ds->FieldByName("DVINFO").SetAsString("12:00:00");
  ds->Post();
  EXPECT_TRUE(m.Log.Lines.empty());
  EXPECT_EQ(One("select dvinfo" + where), "12:00:00");
}

TEST_P(WriteBackTest, UpdateSetsChangedColumnsAndFindsTheRowByAllOldValues) {
  const std::string section = Section() + " update";
  // Row A holds values that are easily changed on their way through text: 0.1 + 0.2 is stored as
  // 0.30000000000000004, next to 1.5e-45 and a time with 999 milliseconds. The update looks for
  // the row by its old values, so a single lost digit would leave it unfound. Row B has nulls in
  // those places, which SQL does not match with a plain equals sign.
  Database().Sql("insert into tbinitialisatie (dvsectie, dvitem, dvstring, d1logic, dfnumber1, dfnumber2, dddatum) "
                 "values ('" + section + "', 'A', 'old', 'T', 0.1::float8 + 0.2::float8, 1.5e-45, '2024-02-29 23:59:59.999'),"
                 "('" + section + "', 'B', 'other', null, null, null, null)");
  TModule m(Database(), GetParam());
  auto ds = m.WriteBack("TblTbWorker", "select * from TBINITIALISATIE where DVSECTIE = '" + section + "' order by dvitem");
  ds->Open();
  ASSERT_EQ(ds->RecordCount(), 2);
  ds->Edit();
  ds->FieldByName("DVSTRING").SetAsString("new");
  // Changes a value to null, while the edit of row B below goes the other way, from null to a
  // value.
  ds->FieldByName("D1LOGIC").Clear();
  ds->Post();
  ds->Next();
  ds->Edit();
  ds->FieldByName("DVINFO").SetAsString("now set");
  ds->Post();
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // log.
  EXPECT_TRUE(m.Log.Lines.empty()) << m.Log.Lines.front().Text;

  const std::string where = " from tbinitialisatie where dvsectie = '" + section + "'";
  // The two numbers and the date were not edited and must come back digit for digit. The coalesce
  // is needed because joining a null with || makes the whole text null, and One would then give
  // "<null>".
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      One("select dvstring || '|' || coalesce(d1logic, 'null') || '|' || dfnumber1 || '|' || dfnumber2 || '|' || "
          "dddatum" +
          where + " and dvitem = 'A'"),
      "new|null|0.30000000000000004|1.5e-45|2024-02-29 23:59:59.999");
  EXPECT_PRED_FORMAT2(GelijkeRijen, One("select dvinfo || '|' || dvstring" + where + " and dvitem = 'B'"),
                      "now set|other");
}

// A failed write must not throw out of Post, must leave exactly one log line and must not get in
// the way of the next row.
TEST_P(WriteBackTest, FailedWriteBackIsLoggedAndTheNextPostStillWrites) {
  const std::string section = Section() + " failed";
  Database().Sql("insert into tbinitialisatie (dvsectie, dvitem, dvstring) values ('" + section + "', 'A', 'mine'),"
                 "('" + section + "', 'B', 'mine')");
  TModule m(Database(), GetParam());
  auto ds = m.WriteBack("TblTbWorker", "select * from TBINITIALISATIE where DVSECTIE = '" + section + "' order by dvitem");
  ds->Open();
  // Another user changes the first row after it was read.
  Database().Sql("update tbinitialisatie set dvstring = 'theirs' where dvsectie = '" + section + "' and dvitem = 'A'");
  // The dataset still holds 'mine' as the old value while the table now has 'theirs', so the
  // update matches no row and the other user's text survives.
  ds->Edit();
  ds->FieldByName("DVSTRING").SetAsString("lost");
  ASSERT_NO_THROW(ds->Post());
  ASSERT_EQ(m.Log.Lines.size(), 1u);
  EXPECT_TRUE(m.Log.Has(1, "UConnectionAlgemeen",
                        "Update van dataset 'TblTbWorker' mislukt! (1 fouten): Record not found or changed by another "
                        "user"));
  EXPECT_EQ(ds->ApplyErrors(), std::vector<std::string>{"Record not found or changed by another user"});
  EXPECT_EQ(One("select dvstring from tbinitialisatie where dvsectie = '" + section + "' and dvitem = 'A'"), "theirs");

  ds->Next();
  ds->Edit();
  ds->FieldByName("DVSTRING").SetAsString("written");
  ds->Post();
  // Still one line: the failed change to row A is not tried and logged again when row B is posted.
  EXPECT_EQ(m.Log.Lines.size(), 1u);
  EXPECT_EQ(One("select dvstring from tbinitialisatie where dvsectie = '" + section + "' and dvitem = 'B'"), "written");

  // A deletion of a row that is gone fails the same way.
  Database().Sql("delete from tbinitialisatie where dvsectie = '" + section + "' and dvitem = 'B'");
  // Row B is gone from the table but still in the dataset, so the delete matches nothing and adds
  // the second log line.
  ds->Delete();
  EXPECT_EQ(m.Log.Lines.size(), 2u);
}

TEST_P(WriteBackTest, DeleteRemovesExactlyThatRow) {
  const std::string section = Section() + " delete";
  // Both rows share section and item and differ only in the text and the date, each of which is
  // null in one of them.
  Database().Sql("insert into tbinitialisatie (dvsectie, dvitem, dvstring, dddatum) values "
                 "('" + section + "', 'A', null, '2020-01-01 10:00:00.5'), ('" + section + "', 'A', 'x', null)");
  TModule m(Database(), GetParam());
  // The key is not selected, so the row to delete can be told apart only by the four selected
  // values. With nulls first, the row without a text is the current one after Open.
  auto ds = m.WriteBack("QryTst", "select dvsectie, dvitem, dvstring, dddatum from tbinitialisatie where dvsectie = '" +
                                      section + "' order by dvstring nulls first");
  ds->Open();
  ds->Delete();
  EXPECT_TRUE(m.Log.Lines.empty());
  EXPECT_EQ(ds->RecordCount(), 1);
  EXPECT_EQ(ds->FieldByName("dvstring").AsString(), "x");
  // min skips nulls. Had the wrong row been deleted, min would be null, the joined text too, and
  // One would give "<null>" instead of "1|x".
  EXPECT_PRED_FORMAT2(
      GelijkeRijen,
      One("select count(*) || '|' || min(dvstring) from tbinitialisatie where dvsectie = '" + section + "'"), "1|x");
}

TEST_P(WriteBackTest, AnyTextRoundTripsExactlyAndNulIsRefused) {
  // Texts that break when pasted into SQL without care: quotes, backslashes, a comment mark, bytes
  // above 0x7F, colons that look like parameters, and a lone space that trimming would lose.
  const std::string texts[] = {"it's ''quoted''", "C:\\map\\ \\'", "-- comment; drop table tbinitialisatie;",
                               "\xE9\xE8\xEB\xEF \x80 \x8A\x9F \xFF", ":param and ::cast", " "};
  TModule m(Database(), GetParam());
  auto ds = m.WriteBack("TblTbWorker", "select * from TBINITIALISATIE where DnKey = -1");
  ds->Open();
  for (const std::string& text : texts) {
    ds->Append();
    ds->FieldByName("DVSECTIE").SetAsString(Section() + " texts");
    ds->FieldByName("DVSTRING").SetAsString(text);
    ds->Post();
    // The text is written along both paths: by the insert into DVSTRING and by this update into
    // DVINFO. The update also needs the text as an old value to find the row again.
    ds->Edit();
    ds->FieldByName("DVINFO").SetAsString(text);
    ds->Post();
  }
  EXPECT_TRUE(m.Log.Lines.empty());
  TClientDataSet read(m.Session, "QryTemp");
  // Sorting by key returns the rows in the order they were inserted, so the list can be compared
  // with texts directly.
  read.SetCommandText("select dvstring, dvinfo from tbinitialisatie where dvsectie = :s order by dnkey");
  read.ParamByName("S").SetAsString(Section() + " texts");
  read.Open();
  std::vector<std::string> got;
  for (; !read.Eof(); read.Next()) {
    // The two columns are compared with each other here and one of them with the source below,
    // which together covers both.
    EXPECT_EQ(read.FieldByName("dvinfo").AsString(), read.FieldByName("dvstring").AsString());
    got.push_back(read.FieldByName("dvstring").AsString());
  }
  EXPECT_EQ(got, std::vector<std::string>(std::begin(texts), std::end(texts)));

  ds->Append();
  ds->FieldByName("DVSECTIE").SetAsString(Section() + " nul");
  // The length is given because a string built from the literal alone would stop at the NUL and
  // hold just "a".
  ds->FieldByName("DVSTRING").SetAsString(std::string("a\0b", 3));
  ds->Post();
  ASSERT_EQ(ds->ApplyErrors().size(), 1u);
  // The expected line is put together from the error the dataset keeps, so the check holds
  // whatever the wording of that error.
  EXPECT_TRUE(m.Log.Has(1, "UConnectionAlgemeen",
                        "Update van dataset 'TblTbWorker' mislukt! (1 fouten): " + ds->ApplyErrors().front()));
  EXPECT_EQ(One("select count(*) from tbinitialisatie where dvsectie = '" + Section() + " nul'"), "0");
  // After a failed insert the key reads 0; the keys of the six earlier inserts are no longer
  // reported.
  EXPECT_EQ(m.Session.LastInsertKey("tbinitialisatie"), 0);
  read.Close();
  read.SetCommandText("select * from tbinitialisatie where dvstring = :s");
  read.ParamByName("s").SetAsString(std::string("\0", 1));
  // A NUL in a parameter makes Open throw. The logging seen above belongs to the write-back
  // handlers, which this dataset does not have.
  EXPECT_THROW(read.Open(), EDatabaseError);
}

// The name function gives the runs readable endings, Libpq for false and Odbc for true, in place
// of an index.
INSTANTIATE_TEST_SUITE_P(Clients, WriteBackTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? std::string("Odbc") : std::string("Libpq"); });

// These tests build TModule without its second argument, so they run on libpq only.
class ClientDataSetTest : public TDatabaseSuite<ClientDataSetTest> {
 protected:
};

TEST_F(ClientDataSetTest, NullFieldsReadAsEmptyZeroOrDateZero) {
  TModule m(Database());
  TClientDataSet ds(m.Session, "QryTemp");
  // The casts give each null a column type, so every typed read can be tried without a table.
  ds.SetCommandText("select null::text as dvtekst, null::integer as dnkey, null::float8 as dfgetal, "
                    "null::timestamp as dddatum, 'T'::varchar(1) as dlvlag");
  ds.Open();
  EXPECT_TRUE(ds.FieldByName("DVTEKST").IsNull());
  EXPECT_EQ(ds.FieldByName("DVTEKST").AsString(), "");
  EXPECT_EQ(ds.FieldByName("DNKEY").AsInteger(), 0);
  EXPECT_EQ(ds.FieldByName("DFGETAL").AsFloat(), 0.0);
  // A null date reads as date zero, an ordinary early date. Code that compares dates has to ask
  // IsNull first, as the filter test below does.
  EXPECT_EQ(ds.FieldByName("DDDATUM").AsDateTime(), TDateTime(0.0));
  EXPECT_FALSE(ds.FieldByName("dlvlag").IsNull());
  // One row: past its end the dataset is at its end but not at its beginning,
  // so it does not count as empty.
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  ds.Next();
  EXPECT_TRUE(ds.Eof());
  EXPECT_FALSE(ds.Bof());
  // One step back from past the end lands on the single row again, which is once more the first.
  ds.Prior();
  EXPECT_FALSE(ds.Eof());
  EXPECT_TRUE(ds.Bof());
  try {
    ds.FieldByName("DVONBEKEND");
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    // The message repeats the name as the caller wrote it.
    EXPECT_STREQ(e.what(), "Field 'DVONBEKEND' not found");
  }
}

// Two modules stand for two requests with a session each. The key read back must come from the
// session's own insert and not from the largest key in the table.
TEST_F(ClientDataSetTest, KeysReadBackAreThisSessionsOwnWhileOthersInsert) {
  TModule mine(Database());
  TModule other(Database());
  // No value means that this session has not inserted into the table yet, which differs from the 0
  // that follows a failed insert.
  EXPECT_EQ(mine.Session.LastInsertKey("TBOMGVERGUNNING"), std::nullopt);

  // A statement insert through a dataset, as the case creation runs it.
  TClientDataSet qry(mine.Session, "QryTemp");
  qry.SetCommandText("insert into TbOmgVergunning (DVZAAKCODE, DDAANVRAAG) values (:nr, :ddaanvraag)");
  qry.ParamByName("nr").SetAsString("W-1");
  qry.ParamByName("ddaanvraag").SetAsDateTime(EncodeDate(2025, 5, 6));
  EXPECT_EQ(qry.Execute(), 1);
  const auto firstKey = mine.Session.LastInsertKey("tbomgvergunning");
  ASSERT_TRUE(firstKey.has_value());

  // Another request inserts after it: the largest key is no longer ours.
  TClientDataSet theirs(other.Session, "QryTemp");
  theirs.SetCommandText("insert into tbomgvergunning (dvzaakcode) values ('W-2')");
  theirs.Execute();
  // The largest key now belongs to the other session, so a lookup by max would give the first
  // session the wrong row.
  EXPECT_EQ(Database().Sql("select max(dnkey) from tbomgvergunning").Rows[0][0].Int, *other.Session.LastInsertKey("tbomgvergunning"));
  EXPECT_EQ(mine.Session.LastInsertKey("TBOMGVERGUNNING"), firstKey);
  EXPECT_EQ(Database().Sql("select dvzaakcode from tbomgvergunning where dnkey = " + std::to_string(*firstKey)).Rows[0][0].Text,
            "W-1");

  // A failed insert leaves no key to read back.
  qry.SetCommandText("insert into TbOmgVergunning (DVZAAKCODE) values (:nr)");
  qry.ParamByName("nr").SetAsString(std::string(21, '9'));  // wider than the column
  EXPECT_THROW(qry.Execute(), EDatabaseError);
  // The failure replaces firstKey with 0, so the caller cannot take the key of the earlier row for
  // that of the failed one.
  EXPECT_EQ(mine.Session.LastInsertKey("TbOmgVergunning"), 0);

  // A table without a key column is written without one.
  qry.SetCommandText("insert into tbadm_database_info (databaseversie) values ('9.9.9')");
  EXPECT_EQ(qry.Execute(), 1);
  // The insert succeeded, yet there is no key to report, so the answer is no value and not 0.
  EXPECT_EQ(mine.Session.LastInsertKey("tbadm_database_info"), std::nullopt);
  // Takes the row out again so that it does not stay behind for other tests.
  Database().Sql("delete from tbadm_database_info where databaseversie = '9.9.9'");
}

TEST_F(ClientDataSetTest, ParametersAreBoundByNameAndMustHaveAValue) {
  // The rows go in with number 2 before number 1 and with one row of another procedure, so the
  // expected list proves both the sorting and the parameter.
  Database().Sql("insert into tbprocitems (dnkeyprocedures, dnvolgnr, dvvoorwaardejn, dvomschrijving) values "
                 "(41, 2, 'N', 'twee'), (41, 1, 'N', 'een'), (42, 1, 'N', 'ander')");
  TModule m(Database());
  TClientDataSet items(m.Session, "TblProcItems");
  items.SetCommandText(
      "select * from TBPROCITEMS where DnKeyProcedures = :nKeyProc order by DVVOORWAARDEJN ASC, DNVOLGNR ASC");
  // The parameter is known as soon as the command text is set, before anything is opened.
  ASSERT_EQ(items.Params().Count(), 1u);
  try {
    items.Open();
    FAIL() << "opened without a value";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "No value for parameter 'nKeyProc'");
  }
  // The failed Open leaves the dataset closed, so it can be given its value and opened again. The
  // name is matched without regard to case, though the error quotes it as written in the SQL.
  EXPECT_FALSE(items.Active());
  items.ParamByName("NKEYPROC").SetAsInteger(41);
  items.Open();
  std::vector<std::string> names;
  for (items.First(); !items.Eof(); items.Next()) names.push_back(items.FieldByName("DvOmschrijving").AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"een", "twee"}));
}

// The filter should hide the row that expired yesterday and keep the one of today and the one
// without a date.
TEST_F(ClientDataSetTest, FilterHidesRowsAndCalculatedFieldsFollowEachRow) {
  Database().Sql("insert into tbchkitbeheer (dnkeychecklistnaam, dvitem, ddvervaldatum) values "
                 "(7, 'gisteren', now()::date - 1), (7, 'vandaag', now()::date), (7, 'zonder', null)");
  TModule m(Database());
  TClientDataSet ds(m.Session, "TblCheckItemsBeheer");
  ds.SetCommandText("select * from tbchkitbeheer where dnkeychecklistnaam = 7 order by dnkey");
  ds.AddCalculatedField("Lengte", TFieldType::Integer);
  // The calculated field is the length of DVITEM: 7 for "vandaag" and 6 for "zonder".
  ds.OnCalcFields = [](TClientDataSet& d) {
    d.FieldByName("Lengte").SetAsInteger(static_cast<std::int64_t>(d.FieldByName("DVITEM").AsString().size()));
  };
  const TDateTime today = SystemClock().Today();
  ds.OnFilterRecord = [today](TClientDataSet& d, bool& accept) {
    const TField& expiry = d.FieldByName("DDVERVALDATUM");
    // The null test comes first because a null date reads as date zero, which lies before today
    // and would hide the row. The comparison is strict, so a row that expires today stays.
    accept = expiry.IsNull() || !(expiry.AsDateTime() < today);
  };
  ds.Filtered = true;
  ds.Open();
  // Counts the rows that pass the filter, not the three that were fetched.
  EXPECT_EQ(ds.RecordCount(), 2);
  std::vector<std::string> shown;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    shown.push_back(ds.FieldByName("dvitem").AsString() + "=" + ds.FieldByName("lengte").AsString());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"vandaag=7", "zonder=6"}));
  // The hidden row returns without opening the dataset again, so the filter had not discarded it.
  ds.Filtered = false;
  EXPECT_EQ(ds.RecordCount(), 3);

  // A calculated field follows a posted change and is never written.
  ds.First();
  // With the filter off, the first row by key is "gisteren", which was hidden before.
  ds.Edit();
  ds.FieldByName("dvitem").SetAsString("eergisteren");
  // Outside OnCalcFields the calculated field refuses a value.
  EXPECT_THROW(ds.FieldByName("Lengte").SetAsInteger(1), EDatabaseError);
  ds.Post();
  // Recalculated after the post: "eergisteren" has 11 letters.
  EXPECT_EQ(ds.FieldByName("Lengte").AsInteger(), 11);
  // This dataset has no write-back handlers, so the change reaches the table only through this
  // call.
  EXPECT_EQ(ds.ApplyUpdates(0), 0);
  EXPECT_EQ(Database().Sql("select count(*) from tbchkitbeheer where dvitem = 'eergisteren'").Rows[0][0].Int, 1);
}

// Without AfterPost and AfterDelete handlers, posted rows stay in the dataset until ApplyUpdates
// sends them or CancelUpdates drops them.
TEST_F(ClientDataSetTest, WithoutWriteBackChangesWaitInTheChangeLog) {
  TModule m(Database());
  TClientDataSet werk(m.Session, "TblCheckItemsWerk");
  werk.SetCommandText("select * from TbChkItWerk where dnkey = 1");
  werk.Open();
  // Editing an empty dataset starts a new row.
  werk.Edit();
  EXPECT_EQ(werk.State(), TDataSetState::Insert);
  werk.FieldByName("DVITEM").SetAsString("controle");
  werk.FieldByName("DLSTATUS").SetAsString("N");
  werk.Post();
  werk.Append();
  werk.FieldByName("DVITEM").SetAsString("tweede");
  werk.Post();
  EXPECT_EQ(werk.ChangeCount(), 2);
  // Counts the whole table, so the test relies on finding it empty.
  EXPECT_EQ(Database().Sql("select count(*) from tbchkitwerk").Rows[0][0].Int, 0);
  // The result is 0 although two rows are written, so it is not the number of rows written.
  EXPECT_EQ(werk.ApplyUpdates(-1), 0);
  EXPECT_EQ(werk.ChangeCount(), 0);
  // The dash stands for the status that was not set on the second row. Sorting by key shows that
  // the rows were written in the order they were posted.
  EXPECT_EQ(Database().Sql("select string_agg(dvitem || coalesce(dlstatus, '-'), ',' order by dnkey) from tbchkitwerk")
                .Rows[0][0].Text,
            "controleN,tweede-");

  werk.Append();
  werk.FieldByName("DVITEM").SetAsString("ingetrokken");
  werk.Post();
  // Drops just the row that was not sent; the two already written remain in the dataset.
  werk.CancelUpdates();
  EXPECT_EQ(werk.ChangeCount(), 0);
  EXPECT_EQ(werk.RecordCount(), 2);
}

// Once persistent fields are declared they decide what the dataset shows: Open fails if the query
// lacks one of them, and other columns stay hidden.
TEST_F(ClientDataSetTest, PersistentFieldsMustAllBeDelivered) {
  TModule m(Database());
  TClientDataSet steps(m.Session, "QryTstappen");
  steps.AddPersistentField("DNVOLGNR", TFieldType::Integer);
  steps.AddPersistentField("DVTERMIJNOMSCHRIJVING", TFieldType::String, 40);
  // Leaves out DVTERMIJNOMSCHRIJVING on purpose, so the first Open has to fail.
  steps.SetCommandText("select dnkey, dnvolgnr from tbtermijnbewstappen");
  try {
    steps.Open();
    FAIL() << "opened without all fields";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'DVTERMIJNOMSCHRIJVING' not found");
  }
  steps.SetCommandText("select * from tbtermijnbewstappen");
  steps.Open();
  EXPECT_EQ(steps.FieldCount(), 2u);
  // The query does deliver dnkey, but it was not declared. FindField answers null for it, where
  // FieldByName would throw.
  EXPECT_EQ(steps.FindField("dnkey"), nullptr);
  // A whole-number field over a column with a fraction reads it rounded.
  steps.Close();
  // Added while the dataset is closed; the next Open then fills three fields, and 6.00 in the
  // table reads as 6.
  steps.AddPersistentField("DNTERMIJNJA", TFieldType::Integer);
  Database().Sql("insert into tbtermijnbewstappen (dnvolgnr, dvtermijnomschrijving, dntermijnja) values (3, 'stap', 6.00)");
  steps.Open();
  EXPECT_EQ(steps.FieldByName("DNTERMIJNJA").AsInteger(), 6);
  EXPECT_EQ(steps.FieldByName("DNVOLGNR").AsString(), "3");
  steps.Append();
  steps.FieldByName("DVTERMIJNOMSCHRIJVING").SetAsString(std::string(45, 'x'));
  // The field was declared with size 40, so 45 characters are cut to 40 when the value is set,
  // before any write.
  EXPECT_EQ(steps.FieldByName("DVTERMIJNOMSCHRIJVING").AsString().size(), 40u);
  // Gives up the new row, so nothing is posted.
  steps.Cancel();
}

TEST_F(ClientDataSetTest, PostgreSqlTableNameRuleBeforeOpen) {
  TModule m(Database());
  TClientDataSet ds(m.Session, "TblTbWorker");
  // The handler runs before the command is used, so it can still replace the text that Open will
  // send.
  ds.BeforeOpen = [](TClientDataSet& d) { d.SetCommandText(TabelnaamKleineLetters(d.CommandText())); };
  ds.SetCommandText("select *\r\nfrom TbContactAdressen\r\nwhere DnKey = -1");
  ds.Open();
  // Each carriage return and each line feed becomes a space, hence the double spaces. The table
  // name is put in lower case, while DnKey keeps its capitals.
  EXPECT_EQ(ds.CommandText(), "select *  from tbcontactadressen  where DnKey = -1");
  // The table to write to follows from the rewritten command, so it is in lower case as well.
  EXPECT_EQ(ds.UpdateTableName(), "tbcontactadressen");
}

}  // namespace
