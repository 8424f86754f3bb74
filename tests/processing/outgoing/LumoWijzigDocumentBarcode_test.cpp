// Actie W, D and B of the internal message through the worker, against the
// rows of wijzig_document_seed.sql and loopback peers that play the case
// system: the posts the peers saw, the answer and the rows written.
#include <gtest/gtest.h>

#include "LumoSupport.h"
#include "TextUtils.h"
#include "messages/WijzigingSupport.h"

using namespace lumo_test;

namespace {

// The answer to the long case code question; extra follows the
// identificatie in the object.
std::string La01(const std::string& identificatie, const std::string& extra = {}) {
  // An empty identificatie leaves the element out altogether instead of writing an empty one, so
  // La01("") is an answer that does name an object but gives no code for it. The extra text goes
  // inside the same object, after the identificatie.
  return Antwoord("zakLa01", "La01",
                  "<ZKN:antwoord><ZKN:object StUF:entiteittype=\"ZAK\">" +
                      (identificatie.empty() ? "" : "<ZKN:identificatie>" + identificatie + "</ZKN:identificatie>") +
                      extra + "</ZKN:object></ZKN:antwoord>");
}
// The refusal is in the message only: the tests let the peer send it with HTTP 200, so the worker
// has to read the body to see that it was refused.
std::string Fo02() { return Antwoord("Fo02Bericht", "Fo02", "<StUF:melding>geweigerd</StUF:melding>"); }
// The reply in a soap: envelope with the elements of one namespace under the
// prefix p, the tail of soap.
std::string OnderPrefixP(const std::string& antwoord, const std::string& prefix) {
  // Three passes are needed because a prefix occurs in two forms. With prefix ZKN, "ZKN:object"
  // becomes "p:object" in the second pass, but the declaration "xmlns:ZKN=" has its colon before
  // the prefix and is changed only by the third. Without that third pass p would be used
  // undeclared and the reply would not be valid XML with namespaces.
  return ReplaceAll(ReplaceAll(ReplaceAll(antwoord, "soapenv", "soap"), prefix + ":", "p:"), "xmlns:" + prefix + "=",
                    "xmlns:p=");
}

// The tests of this fixture change settings, the database version and rows, and one case finds
// what the case before it left behind. Each test therefore sets up its endpoints with Koppeling
// and its rows with HerstelRijen before it sends a message; Modus goes with them where the case
// depends on the mode.
class ActieWDB : public TLumoSuite<ActieWDB> {
 public:
  // The keys used in the tests, such as case 1401 and the correspondence rows 801 to 803, have to
  // be present in this seed.
  static std::string Seed() { return wijziging_test::Seed(); }

 protected:
  // The tests overwrite the version: the last case of the first test leaves 3.1.3 in the row.
  // Tests that send in Methode 1 without setting a version themselves count on 3.1.6, because
  // before 3.1.4 a document or barcode message is accepted there without a post.
  void TearDown() override {
    Database().Sql("update tbadm_database_info set databaseversie = '3.1.6'");
    TLumoSuite<ActieWDB>::TearDown();
  }

  // The endpoints and SOAP actions of both sections: the messages of a case
  // and a document go to hoofd (by path), the Di02 requests to vrij, the
  // zakLv01 question to vraag.
  void Koppeling(const TLoopbackPeer& hoofd, const TLoopbackPeer& vrij, const TLoopbackPeer& vraag) {
    // Instelling takes its value as a piece of SQL, so text needs the quotes added here. For the
    // same reason a NULL can't go through zet, which would store the word 'null'; the tests call
    // Instelling directly for that. A value must not contain a quote itself.
    const auto zet = [this](const char* sectie, const char* item, const std::string& waarde) {
      Instelling(sectie, item, "dvstring", "'" + waarde + "'");
    };
    // One peer takes four kinds of message, so each gets its own path. The path is part of the
    // posts that the tests compare, which shows that the right endpoint was chosen: /lk02 and
    // /edc02 for the Lk02 messages, /lk01 and /edc01 for the Lk01 messages.
    zet("Koppeling ZAAK", "Ontvangstadres", hoofd.Url("http", "/lk02"));
    zet("Koppeling ZAAK", "Ontvangstadres_Asynchroon", hoofd.Url("http", "/lk01"));
    zet("Koppeling ZAAK", "HTTPSoapAction_zakLk02", "urn:zakLk02");
    zet("Koppeling ZAAK", "HTTPSoapAction_zakLk01", "urn:zakLk01");
    // An action of its own for StUF-LVO makes the choice visible in the posts: the status message
    // carries urn:lvo305 outside Methode 1, but urn:zakLk01 when both modes are on.
    zet("Koppeling ZAAK", "HTTPSoapAction_lvo305", "urn:lvo305");
    zet("KoppelingDOCNAARDMS", "Ontvangstadres", hoofd.Url("http", "/edc02"));
    zet("KoppelingDOCNAARDMS", "Ontvangstadres_Asynchroon", hoofd.Url("http", "/edc01"));
    // The Di02 request and the zakLv01 question need replies other than the Bv02 of the main
    // messages, and a peer is given one scripted reply. That is why they go to peers of their own.
    zet("KoppelingDOCNAARDMS", "Ontvangstadres_VrijeBerichten", vrij.Url("http", "/vrij"));
    zet("KoppelingDOCNAARDMS", "Ontvangstadres_BeantwoordVraag", vraag.Url("http", "/vraag"));
    zet("KoppelingDOCNAARDMS", "HTTPSoapAction_edcLk02", "urn:edcLk02");
    zet("KoppelingDOCNAARDMS", "HTTPSoapAction_edcLk01", "urn:edcLk01");
    zet("KoppelingDOCNAARDMS", "HTTPSoapAction_zakLv01", "urn:zakLv01");
    zet("KoppelingDOCNAARDMS", "HTTPSoapAction_genereerDocumentIdentificatie_Di02", "urn:Di02");
  }
  // Both switches are kept in the setting "Methode", in different columns: the number turns
  // Methode 1 on, the text turns StUF-LVO on. They are independent, so the cases can combine them.
  void Modus(bool methode1, bool lvo) {
    for (const char* sectie : {"Koppeling ZAAK", "KoppelingDOCNAARDMS"}) {
      Instelling(sectie, "Methode", "dfnumber1", methode1 ? "1" : "0");
    }
    // StUF-LVO mode: the text of "Methode" with its logical column on.
    Instelling("Koppeling ZAAK", "Methode", "dvstring", lvo ? "'StUF-LVO 305'" : "null");
    // The logical column is on in either mode, so the text alone decides: 'StUF-LVO 305' turns the
    // mode on and NULL turns it off.
    Instelling("Koppeling ZAAK", "Methode", "d1logic", "'T'");
  }

  // The codes of a correspondence row: DVDMSDOCCODE, DVINTDOCCODE,
  // DVDMSBARCODE, DLINHOUDISNAARDMS ("-" for NULL).
  std::string Correspondentie(int key) {
    // The four columns are joined into one string so that a single comparison covers the row,
    // including columns that should have stayed NULL. A document accepted with melding DOC-77
    // gives "DOC-77 - - T". A value may contain a space itself, as in "GEN-B-803 GEN-B-803 Is
    // aangevraagd -", so compare the string whole and don't split it.
    const TDbResult r = Database().Sql(
        "select coalesce(dvdmsdoccode, '-') || ' ' || coalesce(dvintdoccode, '-') || ' ' || "
        "coalesce(dvdmsbarcode, '-') || ' ' || coalesce(dlinhoudisnaardms, '-') from tbcorrespondentie where dnkey = " +
        std::to_string(key));
    return r.Rows.at(0).at(0).Text;
  }
  // Shows whether the long code from the La01 answer was stored in the case; "-" stands for NULL
  // here too.
  std::string IntZaakcode(int key) {
    return Database()
        .Sql("select coalesce(dvintzaakcode, '-') from tbomgvergunning where dnkey = " + std::to_string(key))
        .Rows.at(0)
        .at(0)
        .Text;
  }
  // Without a where clause the update clears the codes of the whole table, and only row 802 gets
  // an internal document code back. So 801 and 803 start as "- - - -" and 802 as a document that
  // is already named. A test that wants case 1401 without its long code has to clear it after this
  // call, since the call puts INT-W-1401 back.
  void HerstelRijen() {
    Database().Sql(
        "update tbcorrespondentie set dvdmsdoccode = null, dvdmsbarcode = null, dlinhoudisnaardms = null, "
        "dvintdoccode = case dnkey when 802 then 'INT-DOC-802' else null end");
    Database().Sql("update tbomgvergunning set dvintzaakcode = 'INT-W-1401' where dnkey = 1401");
  }
};

// Each case runs one message against peers of its own and compares three things: the posts that
// arrived, the code of the answer and, where a row is given, its four codes. Steps that were
// expected not to happen are checked as well, because the list of posts must match exactly.
TEST_F(ActieWDB, PostsResultsAndRowsByActionMethodeAndLvoMode) {
  // The cases fill this struct by position, so a new field belongs at the end, with a default, or
  // the values of the existing cases shift. Antwoorddelen stands last for that reason: most cases
  // leave it out.
  struct TGeval {
    std::string Naam;
    std::string Verzoek;
    bool Methode1 = false;
    bool Lvo = false;
    std::string Versie = "3.1.6";
    // The peers' replies, or geenAdres: that endpoint is not set, or
    // nietsLuistert: nothing listens at it.
    std::string Hoofd, Vrij, Vraag;
    std::vector<std::string> Posts;  // message element, path and SOAPAction, in order
    std::string Antwoordcode;
    // 0 means that there is no row to check, as in the cases of Actie W.
    int Correspondentie = 0;  // the row whose codes are checked afterwards
    std::string Codes;
    std::vector<std::string> Antwoorddelen = {};  // parts of the answer
  };
  const std::string zaakW = Document("W", "W", "1401", "<status>StatusAfgesloten</status>");
  // There is no case code in this part on purpose. Each case adds intzaakcode, which lets Methode
  // 1 go straight to the Di02 request, or dmszaakcode, for which it first has to ask the long code
  // with zakLv01.
  const std::string extra = "<status>Definitief</status><inhoud>SGVsbG8=</inhoud>";
  // Both markers are compared with the reply text of a case and change the settings, not the
  // reply. The peer is still started, so a post that reached it in spite of the missing address
  // would show up in the list.
  const std::string geenAdres = "(geen adres)";
  const std::string nietsLuistert = "(niets luistert)";
  // Port 1 of the loopback address: only root may listen there.
  const std::string nergens = "http://127.0.0.1:1/vraag";
  const std::string geenConnectie = "<stuf:bericht>Connectie met het zaaksysteem is mislukt</stuf:bericht>";
  const std::string geenAntwoordLv01 =
      "<stuf:faultstring>Connectie met het zaaksysteem is mislukt: Geen antwoord van het zaaksysteem op Lv01 van ";
  // Outside Methode 1 this short code is enough and no question is posted. In Methode 1 the same
  // message leads to zakLv01 first.
  const std::string dms = extra + "<dmszaakcode>DMS-W-1401</dmszaakcode>";
  // Complaint 601 has an internal case code. Complaint 603, which has none, is among the bad
  // messages further down.
  const std::string klachtW = Document("W", "K", "601", "<status>StatusAfgesloten</status>");
  // In Methode 1 a document takes up to three steps: zakLv01, Di02, edcLk02. Each needs the code
  // from the one before, so a case that fails early lists fewer posts. The cut La01 ends right
  // after "LANG-14"; it must stop there, or the document would be sent for case LANG-14 instead of
  // LANG-1401. Versions 3.1.3 and 3.1.6 lie on either side of 3.1.4, where the behaviour changes.
  // The melding of the Bv02 becomes the DMS code only outside Methode 1: "genegeerd" appears in no
  // row.
  const std::vector<TGeval> gevallen = {
      // Actie W: nothing is written back.
      {"W", zaakW, false, false, "3.1.6", Bv02("Z"), "", "", {"zakLk02 /lk02 \"urn:zakLk02\""}, "Bv02", 0, ""},
      {"W, Methode 1", zaakW, true, false, "3.1.6", Bv02(""), "", "", {"zakLk01 /lk01 \"urn:zakLk01\""}, "Bv02", 0, ""},
      {"W, Methode 1 before 3.1.4: sent all the same", zaakW, true, false, "3.1.3", Bv02(""), "", "",
       {"zakLk01 /lk01 \"urn:zakLk01\""}, "Bv02", 0, ""},
      {"W, StUF-LVO", zaakW, false, true, "3.1.6", Bv02(""), "", "",
       {"staDi01VoegStatusToe /lk02 \"urn:lvo305\""}, "Bv03", 0, ""},
      {"W, StUF-LVO in Methode 1", zaakW, true, true, "3.1.6", Bv02(""), "", "",
       {"staDi01VoegStatusToe /lk01 \"urn:zakLk01\""}, "Bv03", 0, ""},
      {"W, StUF-LVO for an inspection: the status message",
       Document("W", "IT", "401", "<status>StatusAfgesloten</status>"), false, true, "3.1.6", Bv02(""), "", "",
       {"staDi01VoegStatusToe /lk02 \"urn:lvo305\""}, "Bv03", 0, ""},
      {"W, refused", zaakW, false, false, "3.1.6", Fo02(), "", "", {"zakLk02 /lk02 \"urn:zakLk02\""}, "Fo02", 0, ""},
      {"W, complaint before 3.1.4: sent with its internal code", klachtW, false, false, "3.1.3", Bv02(""), "", "",
       {"zakLk02 /lk02 \"urn:zakLk02\""}, "Bv02", 0, ""},
      // Actie D outside Methode 1: the melding is the DMS code.
      {"D", Document("D", "W", "801", dms), false, false, "3.1.6", Bv02("DOC-77"), "", "",
       {"edcLk02 /edc02 \"urn:edcLk02\""}, "Bv02", 801, "DOC-77 - - T"},
      {"D, no melding", Document("D", "W", "801", dms), false, false, "3.1.6", Bv02(""), "", "",
       {"edcLk02 /edc02 \"urn:edcLk02\""}, "Bv02", 801, "? - - T"},
      // Replies read as XML declares their namespaces, and as they came.
      {"D, Bv02 under the prefix p in a soap: envelope", Document("D", "W", "801", dms), false, false, "3.1.6",
       OnderPrefixP(Bv02("DOC-79"), "StUF"), "", "", {"edcLk02 /edc02 \"urn:edcLk02\""}, "Bv02", 801,
       "DOC-79 - - T"},
      {"D, Bv02 with stray text in its Body beside the message", Document("D", "W", "801", dms), false, false,
       "3.1.6", ReplaceAll(Bv02("DOC-80"), "<soapenv:Body>", "<soapenv:Body>\n  los &lt;x&gt; <!-- x -->"), "", "",
       {"edcLk02 /edc02 \"urn:edcLk02\""}, "Bv02", 801, "DOC-80 - - T"},
      {"D before 3.1.4: no content mark", Document("D", "W", "801", dms), false, false, "3.1.3", Bv02("DOC-78"), "",
       "", {"edcLk02 /edc02 \"urn:edcLk02\""}, "Bv02", 801, "DOC-78 - - -"},
      {"D, refused", Document("D", "W", "801", dms), false, false, "3.1.6", Fo02(), "", "",
       {"edcLk02 /edc02 \"urn:edcLk02\""}, "Fo02", 801, "- - - -"},
      // Actie D in Methode 1: the case system names the document.
      {"D, Methode 1", Document("D", "W", "801", extra + "<intzaakcode>INT-W-1401</intzaakcode>"), true, false,
       "3.1.6", Bv02("genegeerd"), DocumentDu02("GEN-D-801"), "",
       {"genereerDocumentIdentificatie_Di02 /vrij \"urn:Di02\"", "edcLk02 /edc02 \"urn:edcLk02\""}, "Bv02", 801,
       "- GEN-D-801 - T"},
      {"D, Methode 1, document already coded", Document("D", "W", "802", extra + "<intzaakcode>I</intzaakcode>"), true,
       false, "3.1.6", Bv02(""), DocumentDu02("NIET"), "", {"edcLk02 /edc02 \"urn:edcLk02\""}, "Bv02", 802,
       "- INT-DOC-802 - T"},
      {"D, Methode 1, short case code only",
       Document("D", "W", "801", extra + "<dmszaakcode>DMS-W-1401</dmszaakcode>"), true, false, "3.1.6", Bv02(""),
       DocumentDu02("GEN-D-2"), La01("LANG-1401"),
       {"zakLv01 /vraag \"urn:zakLv01\"", "genereerDocumentIdentificatie_Di02 /vrij \"urn:Di02\"",
        "edcLk02 /edc02 \"urn:edcLk02\""},
       "Bv02", 801, "- GEN-D-2 - T"},
      {"D, Methode 1, La01 under the prefix p in a soap: envelope",
       Document("D", "W", "801", extra + "<dmszaakcode>DMS-W-1401</dmszaakcode>"), true, false, "3.1.6", Bv02(""),
       DocumentDu02("GEN-D-10"), OnderPrefixP(La01("LANG-1401"), "ZKN"),
       {"zakLv01 /vraag \"urn:zakLv01\"", "genereerDocumentIdentificatie_Di02 /vrij \"urn:Di02\"",
        "edcLk02 /edc02 \"urn:edcLk02\""},
       "Bv02", 801, "- GEN-D-10 - T"},
      // Replies are read as they came: an escaped "<" in a text stays a character.
      {"D, Methode 1, La01 with an escaped < after its identificatie",
       Document("D", "W", "801", extra + "<dmszaakcode>DMS-W-1401</dmszaakcode>"), true, false, "3.1.6", Bv02(""),
       DocumentDu02("GEN-D-8"), La01("LANG-1401", "<ZKN:omschrijving>Dakkapel &lt; 2 m</ZKN:omschrijving>"),
       {"zakLv01 /vraag \"urn:zakLv01\"", "genereerDocumentIdentificatie_Di02 /vrij \"urn:Di02\"",
        "edcLk02 /edc02 \"urn:edcLk02\""},
       "Bv02", 801, "- GEN-D-8 - T"},
      {"D, Methode 1, Du02 with an escaped <...> in the document's omschrijving",
       Document("D", "W", "801", extra + "<intzaakcode>INT-W-1401</intzaakcode>"), true, false, "3.1.6", Bv02(""),
       Antwoord("genereerDocumentIdentificatie_Du02", "Du02",
                "<ZKN:document StUF:entiteittype=\"EDC\"><ZKN:identificatie>GEN-D-9</ZKN:identificatie>"
                "<ZKN:omschrijving>Brief &lt;concept&gt;</ZKN:omschrijving></ZKN:document>"),
       "", {"genereerDocumentIdentificatie_Di02 /vrij \"urn:Di02\"", "edcLk02 /edc02 \"urn:edcLk02\""}, "Bv02", 801,
       "- GEN-D-9 - T"},
      {"D, Methode 1, La01 cut inside the long case code: no document for a case cut short",
       Document("D", "W", "801", extra + "<dmszaakcode>DMS-W-1401</dmszaakcode>"), true, false, "3.1.6", Bv02(""),
       DocumentDu02("GEN-D-7"), La01("LANG-1401").substr(0, La01("LANG-1401").find("LANG-14") + 7),
       {"zakLv01 /vraag \"urn:zakLv01\""}, "Fo02", 801, "- - - -"},
      // Codes are taken only as the case system wrote them: nothing is sent
      // after one that is not.
      {"D, Methode 1, La01 identificatie of 41 characters",
       Document("D", "W", "801", extra + "<dmszaakcode>DMS-W-1401</dmszaakcode>"), true, false, "3.1.6", Bv02(""),
       DocumentDu02("GEN-D-10"), La01(std::string(41, 'L')), {"zakLv01 /vraag \"urn:zakLv01\""}, "Fo02", 801,
       "- - - -"},
      {"D, Methode 1, La01 identificatie with a reference to a character Windows-1252 lacks",
       Document("D", "W", "801", extra + "<dmszaakcode>DMS-W-1401</dmszaakcode>"), true, false, "3.1.6", Bv02(""),
       DocumentDu02("GEN-D-11"), La01("0307-&#351;-LANG"), {"zakLv01 /vraag \"urn:zakLv01\""}, "Fo02", 801,
       "- - - -"},
      {"D, Methode 1, Du02 identificatie of 41 characters",
       Document("D", "W", "801", extra + "<intzaakcode>INT-W-1401</intzaakcode>"), true, false, "3.1.6", Bv02(""),
       DocumentDu02(std::string(41, 'D')), "", {"genereerDocumentIdentificatie_Di02 /vrij \"urn:Di02\""}, "Fo02", 801,
       "- - - -"},
      {"D, Methode 1, La01 without identificatie",
       Document("D", "W", "801", extra + "<dmszaakcode>DMS-W-1401</dmszaakcode>"), true, false, "3.1.6", Bv02(""),
       DocumentDu02("GEN-D-3"), La01(""), {"zakLv01 /vraag \"urn:zakLv01\""}, "Fo02", 801, "- - - -"},
      {"D, Methode 1, short case code only, no question endpoint: no document without its case",
       Document("D", "W", "801", dms), true, false, "3.1.6", Bv02(""), DocumentDu02("GEN-D-5"), geenAdres, {}, "Fo02",
       801, "- - - -"},
      // Where nothing came back, the answer says so, as at every other step.
      {"D, Methode 1, short case code only, an empty zakLv01 reply", Document("D", "W", "801", dms), true, false,
       "3.1.6", Bv02(""), DocumentDu02("GEN-D-12"), "", {"zakLv01 /vraag \"urn:zakLv01\""}, "Fo02", 801, "- - - -",
       {geenConnectie, geenAntwoordLv01 + "http://127.0.0.1:", "/vraag: HTTP 200, zonder inhoud</stuf:faultstring>"}},
      {"D, Methode 1, short case code only, nothing listening for the zakLv01", Document("D", "W", "801", dms), true,
       false, "3.1.6", Bv02(""), DocumentDu02("GEN-D-13"), nietsLuistert, {}, "Fo02", 801, "- - - -",
       {geenConnectie, geenAntwoordLv01 + nergens + ": "}},
      {"D, Methode 1, short case code only, an answer that is no La01: no document without its case",
       Document("D", "W", "801", dms), true, false, "3.1.6", Bv02(""), DocumentDu02("GEN-D-6"),
       Antwoord("zakLa02", "La02"), {"zakLv01 /vraag \"urn:zakLv01\""}, "Fo02", 801, "- - - -"},
      {"D, Methode 1, a short code that is not the document's case's",
       Document("D", "W", "801", extra + "<dmszaakcode>DMS-ANDERS</dmszaakcode>"), true, false, "3.1.6", Bv02(""),
       DocumentDu02("GEN-D-4"), La01("LANG-X"), {"zakLv01 /vraag \"urn:zakLv01\""}, "Fo02", 801, "- - - -"},
      {"D, Methode 1, Du02 without identificatie", Document("D", "W", "801", extra + "<intzaakcode>I</intzaakcode>"),
       true, false, "3.1.6", Bv02(""), DocumentDu02(""), "",
       {"genereerDocumentIdentificatie_Di02 /vrij \"urn:Di02\""}, "Fo02", 801, "- - - -"},
      {"D, Methode 1, empty Di02 reply", Document("D", "W", "801", extra + "<intzaakcode>I</intzaakcode>"), true,
       false, "3.1.6", Bv02(""), "", "", {"genereerDocumentIdentificatie_Di02 /vrij \"urn:Di02\""}, "Fo02", 801,
       "- - - -"},
      {"D, Methode 1, Di02 reply that is not XML", Document("D", "W", "801", extra + "<intzaakcode>I</intzaakcode>"),
       true, false, "3.1.6", Bv02(""), "<html>kapot", "", {"genereerDocumentIdentificatie_Di02 /vrij \"urn:Di02\""},
       "Fo02", 801, "- - - -"},
      {"D, Methode 1, no Di02 endpoint", Document("D", "W", "801", extra + "<intzaakcode>I</intzaakcode>"), true,
       false, "3.1.6", Bv02(""), geenAdres, "", {}, "Fo02", 801, "- - - -"},
      {"D, Methode 1 before 3.1.4: accepted, nothing sent", Document("D", "W", "801", extra), true, false, "3.1.3",
       Bv02(""), DocumentDu02("X"), "", {}, "Bv02", 801, "- - - -"},
      // Actie B exists only in Methode 1.
      {"B outside Methode 1", Document("B", "W", "803"), false, false, "3.1.6", Bv02(""), DocumentDu02("X"), "", {},
       "Fo02", 803, "- - - -"},
      {"B, Methode 1", Document("B", "W", "803", "<intzaakcode>INT-W-1401</intzaakcode>"), true, false, "3.1.6",
       Bv02(""), DocumentDu02("GEN-B-803"), "",
       {"genereerDocumentIdentificatie_Di02 /vrij \"urn:Di02\"", "edcLk01 /edc01 \"urn:edcLk01\""}, "Bv02", 803,
       "GEN-B-803 GEN-B-803 Is aangevraagd -"},
      {"B, Methode 1, refused", Document("B", "W", "803", "<intzaakcode>INT-W-1401</intzaakcode>"), true, false,
       "3.1.6", Fo02(), DocumentDu02("GEN-B-2"), "",
       {"genereerDocumentIdentificatie_Di02 /vrij \"urn:Di02\"", "edcLk01 /edc01 \"urn:edcLk01\""}, "Fo02", 803,
       "- - - -"},
      {"B, Methode 1 before 3.1.4: accepted, nothing sent", Document("B", "W", "803"), true, false, "3.1.3", Bv02(""),
       DocumentDu02("X"), "", {}, "Bv02", 803, "- - - -"},
  };
  // The cases run in one test on one database, so everything that a case depends on is set again
  // in each round.
  for (const TGeval& g : gevallen) {
    SCOPED_TRACE(g.Naam);
    // New peers in each round start with an empty list of received posts, so nothing from an
    // earlier case is counted.
    TLoopbackPeer hoofd(Script(200, g.Hoofd));
    TLoopbackPeer vrij(Script(200, g.Vrij));
    TLoopbackPeer vraag(Script(200, g.Vraag));
    // This comes after the peers, whose addresses it stores, and before the exceptions below,
    // which it would otherwise overwrite. It also restores an endpoint that the previous case set
    // to NULL.
    Koppeling(hoofd, vrij, vraag);
    if (g.Vrij == geenAdres) Instelling("KoppelingDOCNAARDMS", "Ontvangstadres_VrijeBerichten", "dvstring", "null");
    if (g.Vraag == geenAdres) Instelling("KoppelingDOCNAARDMS", "Ontvangstadres_BeantwoordVraag", "dvstring", "null");
    // Unlike a missing address, this one does lead to an attempt to connect, which fails. The
    // answer then has to name the address that was tried.
    if (g.Vraag == nietsLuistert) {
      Instelling("KoppelingDOCNAARDMS", "Ontvangstadres_BeantwoordVraag", "dvstring", "'" + nergens + "'");
    }
    Modus(g.Methode1, g.Lvo);
    // Written in each round, also for 3.1.6, because the version of the previous case is still in
    // the table.
    Database().Sql("update tbadm_database_info set databaseversie = '" + g.Versie + "'");
    // Needed because a document that has an internal code skips the Di02 request, as row 802
    // shows. If GEN-D-801 from an earlier case were still in row 801, the next case in Methode 1
    // would miss a post.
    HerstelRijen();

    const std::string antwoord = Verwerk(g.Verzoek);

    std::vector<std::string> posts;
    // The list is built peer by peer and not by time of arrival: vraag, then vrij, then hoofd. The
    // expected posts of a case have to be written in this order, which is also the order of the
    // steps.
    for (const TLoopbackPeer* peer : {&vraag, &vrij, &hoofd}) {
      for (const TOntvangen& o : peer->Ontvangen()) {
        // A post reads, for example, zakLv01 /vraag "urn:zakLv01". The quotes belong to the value
        // of the header and are compared too; a post without the header shows as (none).
        posts.push_back(Berichtnaam(o.Body) + " " + o.Doel + " " + o.Kop("SOAPAction").value_or("(none)"));
      }
    }
    EXPECT_EQ(posts, g.Posts);
    EXPECT_EQ(Code(antwoord), g.Antwoordcode) << antwoord;
    for (const std::string& deel : g.Antwoorddelen) {
      // Each part is searched for separately, so the text between the parts, such as the port, may
      // vary.
      EXPECT_NE(antwoord.find(deel), std::string::npos) << deel << "\n" << antwoord;
    }
    if (g.Correspondentie != 0) {
      EXPECT_EQ(Correspondentie(g.Correspondentie), g.Codes);
    }
  }
}

// What the document messages carry of the earlier steps, and the long code
// written into the case.
TEST_F(ActieWDB, DocumentMessagesCarryTheIdentificationsOfTheirSteps) {
  // The empty melding in this Bv02 still means that the document was accepted. The codes checked
  // below can therefore come only from the Di02 and zakLv01 replies or from the rows.
  TLoopbackPeer hoofd(Script(200, Bv02("")));
  TLoopbackPeer vrij(Script(200, DocumentDu02("GEN-D-9")));
  TLoopbackPeer vraag(Script(200, La01("LANG-1401")));
  Koppeling(hoofd, vrij, vraag);
  Modus(true, false);
  HerstelRijen();
  // HerstelRijen has just put INT-W-1401 here. With the column emptied, LANG-1401 can be found in
  // it afterwards only if the worker wrote it.
  Database().Sql("update tbomgvergunning set dvintzaakcode = null where dnkey = 1401");
  // The message has just the short case code, so all three steps run: the question gives
  // LANG-1401, the Di02 request gives GEN-D-9, and the edcLk02 must carry both.
  EXPECT_EQ(Code(Verwerk(Document("D", "W", "801", "<dmszaakcode>DMS-W-1401</dmszaakcode>"))), "Bv02");
  EXPECT_EQ(IntZaakcode(1401), "LANG-1401");
  // An ASSERT, because the next line reads the first post and there must be one.
  ASSERT_EQ(hoofd.Ontvangen().size(), 1u);
  const std::string edc = hoofd.Ontvangen()[0].Body;
  EXPECT_EQ(wijziging_test::Waarde(edc, "ns:object/ns:identificatie"), "GEN-D-9");
  // The case that the document belongs to is named by the long code from the La01, not by the
  // short code DMS-W-1401 of the request.
  EXPECT_EQ(wijziging_test::Waarde(edc, "ns:object/ns:isRelevantVoor/ns:gerelateerde/ns:identificatie"), "LANG-1401");
  EXPECT_EQ(wijziging_test::Waarde(edc, "ns:parameters/stuf:mutatiesoort"), "T");

  // A known document goes with its own code and mutatiesoort W.
  EXPECT_EQ(Code(Verwerk(Document("D", "W", "802", "<intzaakcode>INT-W-1401</intzaakcode>"))), "Bv02");
  // The peers are the same as above, so the count goes on: the second post is the one for document
  // 802.
  ASSERT_EQ(hoofd.Ontvangen().size(), 2u);
  const std::string bekend = hoofd.Ontvangen()[1].Body;
  EXPECT_EQ(wijziging_test::Waarde(bekend, "ns:object/ns:identificatie"), "INT-DOC-802");
  EXPECT_EQ(wijziging_test::Waarde(bekend, "ns:parameters/stuf:mutatiesoort"), "W");
  // Still the single request for document 801: document 802 has its own code, so no new one was
  // asked for.
  EXPECT_EQ(vrij.Ontvangen().size(), 1u);
}

// Each of these ends in a fault answer with its reason in the log, never in
// HTTP 500, and posts and writes nothing.
TEST_F(ActieWDB, BadMessagesPostNothingAndNameTheirReason) {
  // The three peers would accept whatever they were sent. An Fo02 in this test is therefore the
  // worker's own answer and not a refusal passed on.
  TLoopbackPeer hoofd(Script(200, Bv02("X")));
  TLoopbackPeer vrij(Script(200, DocumentDu02("X")));
  TLoopbackPeer vraag(Script(200, La01("X")));
  Koppeling(hoofd, vrij, vraag);
  HerstelRijen();
  struct TGeval {
    std::string Verzoek, Versie, Log;
  };
  // The cases fail at different checks: a case without internal code, an unknown key, a module
  // without a case view or key column, an empty case code. The module letter is case-sensitive:
  // "W" is known, but "w" becomes module 0. An empty dmszaakcode counts as a missing one. The
  // barcode case counts on Methode 1 being off, as this test doesn't call Modus.
  const std::vector<TGeval> gevallen = {
      {Document("W", "K", "603", "<status>StatusAfgesloten</status>"), "3.1.6",
       "Geen bericht: klacht met sleutel 603 heeft geen interne zaakcode (DvIntZaakCode)"},
      {Document("W", "W", "4711", "<status>StatusAfgesloten</status>"), "3.1.6",
       "Geen bericht: geen zaak met sleutel 4711 in VwOmgVergObjStraat"},
      {Document("W", "S", "1", "<status>StatusAfgesloten</status>"), "3.1.6",
       "Geen bericht: module 5 heeft geen zaakview"},
      {Document("D", "W", "4711", "<dmszaakcode>D</dmszaakcode>"), "3.1.6",
       "Geen bericht: geen correspondentie met sleutel 4711 in TbCorrespondentie"},
      {Document("D", "w", "801", "<dmszaakcode>D</dmszaakcode>"), "3.1.6",
       "Geen bericht: module 0 heeft geen sleutelkolom in TbCorrespondentie"},
      {Document("D", "W", "801", "<dmszaakcode></dmszaakcode>"), "3.1.6",
       "Geen bericht: geen zaakidentificatie (dmszaakcode) voor correspondentie 801"},
      {Document("B", "W", "803"), "3.1.6",
       "Een barcode wordt alleen in Methode 1 aangevraagd: geen bericht verstuurd"},
  };
  for (const TGeval& g : gevallen) {
    SCOPED_TRACE(g.Verzoek);
    Database().Sql("update tbadm_database_info set databaseversie = '" + g.Versie + "'");
    // The mark is taken before the message is processed, so that only the lines of this case are
    // read back.
    const std::size_t mark = TTestLog::Get().Markeer();
    EXPECT_EQ(Code(Verwerk(g.Verzoek)), "Fo02");
    const std::vector<std::string> regels = TTestLog::Get().Regels(mark, "TVerwerkSynchroneKennisgevingWorker");
    // back() on an empty vector is undefined behaviour, so the test stops here if nothing was
    // logged.
    ASSERT_FALSE(regels.empty());
    // Only the last line is compared: the reason must be the end of the log of this message,
    // whatever was logged before it.
    EXPECT_EQ(regels.back(), "TVerwerkSynchroneKennisgevingWorker - " + g.Log);
  }
  // Checked once after the loop: the peers live through the whole test, so a post from one of the
  // cases would still be in their lists.
  EXPECT_TRUE(hoofd.Ontvangen().empty());
  EXPECT_TRUE(vrij.Ontvangen().empty());
  EXPECT_TRUE(vraag.Ontvangen().empty());
  EXPECT_EQ(Correspondentie(801), "- - - -");
}

// A write that the database refuses ends the action: nothing more is sent,
// nothing is marked sent, and the answer is a fault naming the database's
// text.
TEST_F(ActieWDB, RefusedWritesEndTheActionAsAFault) {
  // A trigger that refuses a change of one column, as a rule of the
  // application database may.
  Wijzig("create function proef_weiger() returns trigger language plpgsql as "
         "$$ begin raise exception 'proef_weiger %', tg_argv[0]; end $$",
         "drop function proef_weiger()");
  struct TGeval {
    std::string Naam;
    // The column is also the argument of the trigger, so its name comes back in the text of the
    // exception. That is how the checks below recognise the refusal.
    std::string Tabel, Kolom;  // the column whose change is refused
    bool Methode1;
    std::string Verzoek;
    std::vector<std::string> Posts;
    std::string Log;  // the start of the level-1 line
    int Correspondentie;
    std::string Codes;
    // Refused only at the commit (a deferred constraint trigger), after every
    // statement of the write-back succeeded.
    bool BijCommit = false;
  };
  const std::string extra = "<status>Definitief</status><inhoud>SGVsbG8=</inhoud>";
  // The posts show how far an action came before the refused write. The long case code is stored
  // before the document goes, so only zakLv01 was posted there; the other writes follow the last
  // post. The codes are written as a whole: when DLINHOUDISNAARDMS is refused, DVDMSDOCCODE stays
  // NULL as well, although the peer had answered with DOC-1.
  const std::vector<TGeval> gevallen = {
      {"D: the DMS document code", "tbcorrespondentie", "dvdmsdoccode", false,
       Document("D", "W", "801", "<dmszaakcode>DMS-W-1401</dmszaakcode>"), {"edcLk02 /edc02 \"urn:edcLk02\""},
       "Schrijven van de documentcodes van correspondentie 801 mislukt: DVDMSDOCCODE: ", 801, "- - - -"},
      {"D, Methode 1: the internal document code", "tbcorrespondentie", "dvintdoccode", true,
       Document("D", "W", "801", extra + "<intzaakcode>INT-W-1401</intzaakcode>"),
       {"genereerDocumentIdentificatie_Di02 /vrij \"urn:Di02\"", "edcLk02 /edc02 \"urn:edcLk02\""},
       "Schrijven van de documentcodes van correspondentie 801 mislukt: DVINTDOCCODE: ", 801, "- - - -"},
      {"D, Methode 1: the long case code, before the document goes", "tbomgvergunning", "dvintzaakcode", true,
       Document("D", "W", "801", extra + "<dmszaakcode>DMS-W-1401</dmszaakcode>"), {"zakLv01 /vraag \"urn:zakLv01\""},
       "Schrijven van DVINTZAAKCODE mislukt: ", 801, "- - - -"},
      {"B: the barcode request", "tbcorrespondentie", "dvdmsbarcode", true,
       Document("B", "W", "803", "<intzaakcode>INT-W-1401</intzaakcode>"),
       {"genereerDocumentIdentificatie_Di02 /vrij \"urn:Di02\"", "edcLk01 /edc01 \"urn:edcLk01\""},
       "Schrijven van de barcode-aanvraag van correspondentie 803 mislukt: ", 803, "- - - -"},
      // The document is marked sent together with its code, or not at all.
      {"D: the mark that the document was sent", "tbcorrespondentie", "dlinhoudisnaardms", false,
       Document("D", "W", "801", "<dmszaakcode>DMS-W-1401</dmszaakcode>"), {"edcLk02 /edc02 \"urn:edcLk02\""},
       "Schrijven van de documentcodes van correspondentie 801 mislukt: DLINHOUDISNAARDMS: ", 801, "- - - -"},
      {"D: the DMS document code, refused at the commit", "tbcorrespondentie", "dvdmsdoccode", false,
       Document("D", "W", "801", "<dmszaakcode>DMS-W-1401</dmszaakcode>"), {"edcLk02 /edc02 \"urn:edcLk02\""},
       "Schrijven van de documentcodes van correspondentie 801 mislukt: ", 801, "- - - -", true},
  };
  for (const TGeval& g : gevallen) {
    SCOPED_TRACE(g.Naam);
    // The peers accept everything here, so the Fo02 expected below can only come from the refused
    // write.
    TLoopbackPeer hoofd(Script(200, Bv02("DOC-1")));
    TLoopbackPeer vrij(Script(200, DocumentDu02("GEN-1")));
    TLoopbackPeer vraag(Script(200, La01("LANG-1401")));
    Koppeling(hoofd, vrij, vraag);
    Modus(g.Methode1, false);
    HerstelRijen();
    // This update and those of HerstelRijen have to run before the trigger is created, because
    // they touch the same columns and would be refused themselves.
    Database().Sql("update tbomgvergunning set dvintzaakcode = null where dnkey = 1401");
    // The plain trigger raises its exception within the update statement. PostgreSQL allows a
    // constraint trigger only as an after trigger for each row; as it is initially deferred here,
    // the update succeeds and the exception comes at the commit. "update of" limits both to
    // statements that set the given column, so other writes to the table go through.
    Database().Sql(std::string(g.BijCommit ? "create constraint trigger proef_weiger after update of "
                                           : "create trigger proef_weiger before update of ") +
                   g.Kolom + " on " + g.Tabel + (g.BijCommit ? " deferrable initially deferred" : "") +
                   " for each row execute function proef_weiger('" + g.Kolom + "')");
    const std::size_t mark = TTestLog::Get().Markeer();
    const std::string antwoord = Verwerk(g.Verzoek);
    // Dropped before the checks, so that the next case can restore its rows and create a trigger
    // with the same name. PostgreSQL also refuses to drop the function while a trigger still uses
    // it.
    Database().Sql("drop trigger proef_weiger on " + g.Tabel);

    EXPECT_EQ(Code(antwoord), "Fo02") << antwoord;
    // The sender must see the reason given by the database, for example "proef_weiger
    // dvdmsdoccode", and not only that something failed.
    EXPECT_NE(antwoord.find("proef_weiger " + g.Kolom), std::string::npos) << antwoord;
    std::vector<std::string> posts;
    for (const TLoopbackPeer* peer : {&vraag, &vrij, &hoofd}) {
      for (const TOntvangen& o : peer->Ontvangen()) {
        posts.push_back(Berichtnaam(o.Body) + " " + o.Doel + " " + o.Kop("SOAPAction").value_or("(none)"));
      }
    }
    EXPECT_EQ(posts, g.Posts);
    // A failed row must not keep the others from being checked.
    const std::vector<std::string> regels = TTestLog::Get().Regels(mark, "TObjLumoNaarZaakSysteem");
    EXPECT_EQ(regels.size(), 1u);
    // An empty string stands in when nothing was logged, so that front() isn't called on an empty
    // vector. The two checks below then fail in the ordinary way and the loop goes on.
    const std::string regel = regels.empty() ? std::string() : regels.front();
    // rfind with position 0 looks only at the start of the line, so this tests that the line
    // begins with the expected text. What follows is the message of the database, which is checked
    // separately.
    EXPECT_EQ(regel.rfind("TObjLumoNaarZaakSysteem - " + g.Log, 0), 0u) << regel;
    EXPECT_NE(regel.find("proef_weiger " + g.Kolom), std::string::npos) << regel;
    // The row must be as HerstelRijen left it, also in the columns that the trigger did not
    // refuse.
    EXPECT_EQ(Correspondentie(g.Correspondentie), g.Codes);
  }
}

}  // namespace
