// The whole road of a request through the installed web server with the real
// module and worker, against a database of the throwaway cluster: set-up,
// connection, input check, kind, answer, version row, message files and log.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>

#include "DemoInstellingen.h"
#include "ServerProcess.h"
#include "TavaIni.h"
#include "TestDatabase.h"
#include "XmlTestSupport.h"

namespace {

constexpr const char* Service = TInstalledServer::Service;

TTavaIni IniFor(const std::string& dir, TWebService dienst) {
  return TTavaIni::EenModule(std::move(dienst),
                             {"Level=7", "Bestand=" + dir + "log/tava.log", "MapSaveBericht=" + dir + "berichten",
                              "MapOloZaakBenBezig=" + dir + "bezig"});
}

std::string ZakLk02(const std::string& referentie) {
  return "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:ZKN=\"http://www.egem.nl/StUF/sector/zkn/0310\" xmlns:StUF=\"http://www.egem.nl/StUF/StUF0301\">"
         "<soapenv:Body><ZKN:zakLk02><ZKN:stuurgegevens><StUF:berichtcode>Lk02</StUF:berichtcode>"
         "<StUF:referentienummer>" + referentie + "</StUF:referentienummer></ZKN:stuurgegevens>"
         "</ZKN:zakLk02></soapenv:Body></soapenv:Envelope>";
}

// The answer with its time stamps and reference numbers made fixed.
std::string Fixed(const std::string& answer) {
  static const std::regex stamp("<stuf:tijdstipBericht>[0-9]{14}</stuf:tijdstipBericht>");
  static const std::regex reference("<stuf:referentienummer>[0-9]{12}</stuf:referentienummer>");
  std::string out = std::regex_replace(answer, stamp, "<stuf:tijdstipBericht>T</stuf:tijdstipBericht>");
  return std::regex_replace(out, reference, "<stuf:referentienummer>R</stuf:referentienummer>");
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (!std::filesystem::is_directory(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class ServiceRoadTest : public TDatabaseSuite<ServiceRoadTest> {
 protected:
  static void SetUpTestSuite() {
    TDatabaseSuite::SetUpTestSuite();
    Database().Sql(
        "insert into tbinitialisatie (dvsectie, dvitem, dvstring, d1logic) values "
        "('Koppeling ZAAK', 'Charset', 'ISO-8859-1', 'F'), ('Koppeling ZAAK', 'SaveBericht', null, 'T')");
    server_.Start({"log", "berichten", "bezig"},
                  [](const std::string& dir) { IniFor(dir, Database().WebService()).Schrijf(dir); });
  }
  static void TearDownTestSuite() {
    server_.Stop();
    TDatabaseSuite::TearDownTestSuite();
  }

  static HttpAnswer Post(const std::string& body, const std::string& contentType = "text/xml; charset=utf-8") {
    return server_.PostService(body, contentType);
  }

  static inline TInstalledServer server_;
};

const std::string kZknFault =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:stuf=\"http://www.egem.nl/StUF/StUF0301\"><soapenv:Body><stuf:Fo02Bericht><stuf:stuurgegevens>"
    "<stuf:berichtcode>Fo02</stuf:berichtcode>";

TEST_F(ServiceRoadTest, AnswersRecordTheVersionAndSaveTheMessages) {
  // A zakLk02 in UTF-16 (little-endian, with its byte-order mark).
  std::string utf16 = "\xFF\xFE";
  for (const char c : ZakLk02("REF-2")) utf16 += std::string{c, '\0'};
  // The sample notification in a SOAP 1.2 envelope; its case is known, so it
  // is accepted.
  std::string soap12 = LeesBronBestand("samples/zakLk02-omgevingsvergunning.xml");
  soap12.replace(soap12.find("http://schemas.xmlsoap.org/soap/envelope/"),
                 std::string("http://schemas.xmlsoap.org/soap/envelope/").size(),
                 "http://www.w3.org/2003/05/soap-envelope");
  Database().Sql("insert into tbomgvergunning (dvzaakcode, dvintzaakcode) values "
                 "('W2024-012', '0599CASESYSZ2024000000000000000000000042')");
  const std::string utf8Fault = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n" +
                                kZknFault.substr(kZknFault.find("<soapenv:Envelope"));
  struct Case {
    const char* what;
    std::string body;
    std::string answer;  // with time stamps and new reference numbers fixed
    std::string crossRef = {};  // read by a reader that follows the header's charset, in UTF-8
    std::string contentType = "text/xml; charset=utf-8";
    std::string charset = {};  // of "Koppeling ZAAK" for this request; ISO-8859-1 when empty
    std::string answerType = "text/xml; charset=ISO-8859-1";
  } cases[] = {
      {"a UTF-8 notification whose reference number holds \xC3\xA9", ZakLk02("REF-\xC3\xA9"),
       kZknFault + "<stuf:referentienummer>R</stuf:referentienummer><stuf:tijdstipBericht>T</stuf:tijdstipBericht>"
                   "<stuf:crossRefnummer>REF-\xE9</stuf:crossRefnummer><stuf:faultcode/><stuf:faultstring/>"
                   "</stuf:stuurgegevens></stuf:Fo02Bericht></soapenv:Body></soapenv:Envelope>",
       "REF-\xC3\xA9"},
      {"a UTF-16 notification", utf16,
       kZknFault + "<stuf:referentienummer>R</stuf:referentienummer><stuf:tijdstipBericht>T</stuf:tijdstipBericht>"
                   "<stuf:crossRefnummer>REF-2</stuf:crossRefnummer><stuf:faultcode/><stuf:faultstring/>"
                   "</stuf:stuurgegevens></stuf:Fo02Bericht></soapenv:Body></soapenv:Envelope>",
       "REF-2"},
      {"unknown internal action", "<bericht><document><actie>X</actie></document></bericht>",
       kZknFault + "<stuf:referentienummer/><stuf:tijdstipBericht>T</stuf:tijdstipBericht><stuf:crossRefnummer/>"
                   "<stuf:faultcode/><stuf:faultstring/></stuf:stuurgegevens></stuf:Fo02Bericht></soapenv:Body>"
                   "</soapenv:Envelope>"},
      {"notification without its handler", ZakLk02("REF-1"),
       kZknFault + "<stuf:referentienummer>R</stuf:referentienummer><stuf:tijdstipBericht>T</stuf:tijdstipBericht>"
                   "<stuf:crossRefnummer>REF-1</stuf:crossRefnummer><stuf:faultcode/><stuf:faultstring/>"
                   "</stuf:stuurgegevens></stuf:Fo02Bericht></soapenv:Body></soapenv:Envelope>"},
      {"a Body without a child",
       "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
       "</soapenv:Body></soapenv:Envelope>",
       kZknFault + "<stuf:referentienummer/><stuf:tijdstipBericht>T</stuf:tijdstipBericht><stuf:crossRefnummer/>"
                   "<stuf:faultcode/><stuf:faultstring/></stuf:stuurgegevens></stuf:Fo02Bericht></soapenv:Body>"
                   "</soapenv:Envelope>"},
      {"blanks only", "  \r\n ",
       kZknFault + "<stuf:referentienummer/><stuf:tijdstipBericht>T</stuf:tijdstipBericht><stuf:crossRefnummer/>"
                   "<stuf:faultcode/><stuf:faultstring/></stuf:stuurgegevens></stuf:Fo02Bericht></soapenv:Body>"
                   "</soapenv:Envelope>"},
      {"not XML", std::string("\x01\xff garbage <<", 13),
       kZknFault + "<stuf:referentienummer/><stuf:tijdstipBericht>T</stuf:tijdstipBericht><stuf:crossRefnummer/>"
                   "<stuf:faultcode/><stuf:faultstring/></stuf:stuurgegevens></stuf:Fo02Bericht></soapenv:Body>"
                   "</soapenv:Envelope>"},
      {"an ISO-8859-1 notification whose reference number holds \xC3\xA9, answered under the Charset UTF-8",
       ZakLk02("REF-\xE9"),
       utf8Fault + "<stuf:referentienummer>R</stuf:referentienummer><stuf:tijdstipBericht>T</stuf:tijdstipBericht>"
                   "<stuf:crossRefnummer>REF-\xC3\xA9</stuf:crossRefnummer><stuf:faultcode/><stuf:faultstring/>"
                   "</stuf:stuurgegevens></stuf:Fo02Bericht></soapenv:Body></soapenv:Envelope>",
       "REF-\xC3\xA9", "text/xml; charset=ISO-8859-1", "UTF-8", "text/xml; charset=UTF-8"},
      {"the sample notification in a SOAP 1.2 envelope", soap12,
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
       "<soapenv:Envelope xmlns:soapenv=\"http://www.w3.org/2003/05/soap-envelope\" "
       "xmlns:stuf=\"http://www.egem.nl/StUF/StUF0301\"><soapenv:Body><stuf:Bv02Bericht><stuf:stuurgegevens>"
       "<stuf:berichtcode>Bv02</stuf:berichtcode><stuf:referentienummer>R</stuf:referentienummer>"
       "<stuf:tijdstipBericht>T</stuf:tijdstipBericht><stuf:crossRefnummer>CASESYS-2024-000101</stuf:crossRefnummer>"
       "</stuf:stuurgegevens></stuf:Bv02Bericht></soapenv:Body></soapenv:Envelope>",
       "", "application/soap+xml; charset=utf-8", "", "application/soap+xml; charset=ISO-8859-1"},
  };
  const auto zetCharset = [](const std::string& charset) {
    Database().Sql("update tbinitialisatie set dvstring = '" + charset +
                   "' where dvsectie = 'Koppeling ZAAK' and dvitem = 'Charset'");
  };
  for (const Case& c : cases) {
    if (!c.charset.empty()) zetCharset(c.charset);
    const HttpAnswer answer = Post(c.body, c.contentType);
    if (!c.charset.empty()) zetCharset("ISO-8859-1");
    EXPECT_EQ(answer.Status, 200) << c.what;
    // The request's media type, and the charset in which the answer is
    // written, as its declaration names it.
    EXPECT_EQ(answer.ContentType, c.answerType) << c.what;
    EXPECT_EQ(Fixed(answer.Body), c.answer) << c.what;
    if (!c.crossRef.empty() && XmllintBeschikbaar()) {
      const std::string charset = answer.ContentType.substr(answer.ContentType.find("charset=") + 8);
      EXPECT_EQ(ConformGelezen(answer.Body, "//*[local-name()='crossRefnummer']", charset), c.crossRef) << c.what;
    }
  }

  // Every set-up with a database records the module's version.
  const TDbResult version = Database().Sql(
      "select dvstring, dvinfo from tbinitialisatie where dvsectie = 'Koppeling ZAAK' and dvitem = 'Versienummer'");
  ASSERT_EQ(version.Rows.size(), 1u);
  EXPECT_EQ(version.Rows[0][0].Text, TAVA_PROJECT_VERSION);
  EXPECT_TRUE(std::regex_match(version.Rows[0][1].Text, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}")));

  // The messages were saved as files: the unknown requests (not the blank
  // one, which fails the input check), the notifications and their answers.
  const std::vector<std::string> files = FilesIn(server_.Dir() + "berichten");
  const auto named = [&](const std::string& direction) {
    return std::count_if(files.begin(), files.end(), [&](const std::string& f) {
      return f.find("_" + direction + ".xml") != std::string::npos;
    });
  };
  EXPECT_EQ(named("Bericht_Van_Onbekend_Naar_Tava"), 3) << ::testing::PrintToString(files);
  EXPECT_EQ(named("Bericht_Van_Zaak_Naar_Tava"), 5) << ::testing::PrintToString(files);
  EXPECT_EQ(named("Bericht_Van_Tava_Naar_Zaak"), 5) << ::testing::PrintToString(files);

  // At level 7 the log holds each request and each answer whole, as text
  // of the log: no NUL of a body in UTF-16, and every line (those of the
  // bodies with their line breaks too) begins with its time.
  const std::string log = ReadFile(server_.Dir() + "log/tava.log");
  EXPECT_EQ(log.find('\0'), std::string::npos);
  EXPECT_NE(log.find("TWebModule - " + ZakLk02("REF-2")), std::string::npos);
  EXPECT_EQ(RegelsZonderTijd(log), std::vector<std::string>());
  EXPECT_NE(log.find(ZakLk02("REF-1")), std::string::npos);
  EXPECT_NE(log.find("<stuf:crossRefnummer>REF-1</stuf:crossRefnummer>"), std::string::npos);
  EXPECT_NE(log.find("! TVerwerkSynchroneKennisgevingWorker - ok datamodule aangemaakt en connection aanwezig"),
            std::string::npos);
}

TEST_F(ServiceRoadTest, TooDeepNestingIsAnsweredWithAFaultAndLoggedWithItsReason) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  const HttpAnswer answer = Post(deep);
  EXPECT_EQ(answer.Status, 200);
  EXPECT_NE(answer.Body.find("<stuf:berichtcode>Fo02</stuf:berichtcode>"), std::string::npos);
  EXPECT_NE(ReadFile(server_.Dir() + "log/tava.log")
                .find("! TVerwerkSynchroneKennisgevingWorker - Foute invoer: het bericht kan niet worden gelezen: "
                      "Elements nested deeper than 4096 levels"),
            std::string::npos);
}

TEST_F(ServiceRoadTest, StufLvoModeAnswersWithBv03AndFo03Shapes) {
  Database().Sql(
      "insert into tbinitialisatie (dvsectie, dvitem, dvstring, d1logic) values "
      "('Koppeling Zaak', 'Methode', 'StUF-LVO 305', 'T')");
  const HttpAnswer answer = Post("<bericht><document><actie>X</actie></document></bericht>");
  Database().Sql("delete from tbinitialisatie where dvitem = 'Methode'");
  EXPECT_EQ(Fixed(answer.Body),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
            "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "xmlns:ns=\"http://www.egem.nl/StUF/sector/lvo/0305\" xmlns:stuf=\"http://www.egem.nl/StUF/StUF0300\">"
            "<soapenv:Body><stuf:Fo03><stuf:stuurgegevens><stuf:berichtcode>Fo03</stuf:berichtcode>"
            "<stuf:referentienummer/><stuf:tijdstipBericht>T</stuf:tijdstipBericht><stuf:crossRefnummer/>"
            "<stuf:faultcode/><stuf:faultstring/></stuf:stuurgegevens></stuf:Fo03></soapenv:Body>"
            "</soapenv:Envelope>");
}

TEST_F(ServiceRoadTest, ALogOrMessageFolderThatIsNotThereIsSaid) {
  // A log file in a folder that does not exist is said on the console when
  // the server starts; a message folder that does not exist, in the log at
  // level 1 with the folder's name, when a message is to be saved there.
  const struct {
    const char* what;
    const char* logFolder;
    const char* messageFolder;
  } cases[] = {
      {"no log folder", "ontbrekend-log", "berichten"},
      {"no message folder", "log", "ontbrekende-berichten"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    InstallInto(folder.Path());
    folder.MakeFolder("log");
    folder.MakeFolder("berichten");
    const std::string logFile = folder.Path() + c.logFolder + "/tava.log";
    const std::string messages = folder.Path() + c.messageFolder;
    TTavaIni::EenModule(Database().WebService(), {"Level=7", "Bestand=" + logFile, "MapSaveBericht=" + messages})
        .Schrijf(folder.Path());
    ServerProcess server(folder.Path(), {"--port", "0"});
    const std::string atStart = server.Output();
    const HttpAnswer answer = HttpClient(server.Port()).Send("POST", Service, "<bericht><document><actie>X</actie></document></bericht>");
    EXPECT_EQ(answer.Status, 200) << c.what;
    server.Stop(SIGTERM, std::chrono::seconds(60));
    const std::string consoleLine =
        "the log file \"" + logFile + "\" cannot be opened for writing (its folder does not exist)";
    const std::string logLine = "! UWorkerAlgemeen - Bericht niet bewaard in " + messages + "/";
    if (c.logFolder == std::string("log")) {
      EXPECT_EQ(server.Output().find(consoleLine), std::string::npos) << c.what << ": " << server.Output();
      EXPECT_NE(ReadFile(logFile).find(logLine), std::string::npos) << c.what;
    } else {
      EXPECT_NE(atStart.find(consoleLine), std::string::npos) << c.what << ": " << atStart;
      EXPECT_TRUE(FilesIn(folder.Path() + "berichten").size() > 0) << c.what;
    }
  }
}

TEST(ServiceRoadFaults, NoDatabaseOrNoSettingsStillGiveAFaultAnswer) {
  // A database that does not answer, and a folder without "TAVA.INI": both
  // answer every request with a fault in ISO-8859-1, with HTTP 200.
  TempFolder down;
  InstallInto(down.Path());
  down.MakeFolder("log");
  IniFor(down.Path(), TTavaIni::ZonderDatabase()).Schrijf(down.Path());
  TempFolder none;
  InstallInto(none.Path());
  std::filesystem::remove(none.Path() + "TAVA.INI");
  for (TempFolder* folder : {&down, &none}) {
    ServerProcess server(folder->Path(), {"--port", "0"});
    const HttpAnswer answer =
        HttpClient(server.Port()).Send("POST", Service, "<bericht><document><actie>A</actie></document></bericht>");
    EXPECT_EQ(answer.Status, 200) << folder->Path();
    EXPECT_EQ(Fixed(answer.Body).substr(0, kZknFault.size()), kZknFault) << answer.Body;
  }
}

}  // namespace
