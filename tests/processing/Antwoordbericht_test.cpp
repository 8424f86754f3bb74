#include "Antwoordbericht.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kNamespaces =
    " xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:ZKN=\"http://www.egem.nl/StUF/sector/zkn/0310\""
    " xmlns:StUF=\"http://www.egem.nl/StUF/StUF0301\"";

// A reply of the case system: the message element inside a soapenv envelope.
std::string Envelop(const std::string& bericht) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soapenv:Envelope") + kNamespaces +
         "><soapenv:Header/><soapenv:Body>" + bericht + "</soapenv:Body></soapenv:Envelope>";
}

// A message element with a berichtcode and further content.
std::string Bericht(const std::string& naam, const std::string& code, const std::string& inhoud = "") {
  return "<StUF:" + naam + "><StUF:stuurgegevens><StUF:berichtcode>" + code +
         "</StUF:berichtcode><StUF:zender><StUF:applicatie>ZS</StUF:applicatie></StUF:zender>"
         "</StUF:stuurgegevens>" +
         inhoud + "</StUF:" + naam + ">";
}

const std::string kSoapFault =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
    "<faultstring>Zaaktype onbekend</faultstring>"
    "<detail><StUF:Fo02Bericht xmlns:StUF=\"http://www.egem.nl/StUF/StUF0301\">"
    "<StUF:stuurgegevens><StUF:berichtcode>Fo02</StUF:berichtcode></StUF:stuurgegevens>"
    "<StUF:body><StUF:code>StUF058</StUF:code></StUF:body></StUF:Fo02Bericht></detail>"
    "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";

}  // namespace

TEST(Antwoordbericht, LeesAntwoordJudgesTheReply) {
  struct Case {
    const char* what;
    std::string reply;
    TVerwerkingsResultaat result;
    std::string melding;
    std::string identificatie;
  } cases[] = {
      {"Bv02 with a melding",
       Envelop(Bericht("Bv02Bericht", "Bv02", "<StUF:melding>ZAAK-2024-0001 caf\xe9</StUF:melding>")),
       vrGeaccepteerd, "ZAAK-2024-0001 caf\xe9", ""},
      {"Bv03 in lower case", Envelop(Bericht("Bv03", "bv03")), vrGeaccepteerd, "", ""},
      {"Fo02 with a melding",
       Envelop(Bericht("Fo02Bericht", "Fo02", "<StUF:melding>Zaak bestaat al</StUF:melding>")), vrFout,
       "Zaak bestaat al", ""},
      {"Fo03", Envelop(Bericht("Fo03", "Fo03")), vrFout, "", ""},
      {"Du02 with a zaak",
       Envelop(Bericht("genereerZaakIdentificatie_Du02", "Du02",
                       "<ZKN:zaak StUF:entiteittype=\"ZAK\"><ZKN:identificatie>0599ZAAK42"
                       "</ZKN:identificatie></ZKN:zaak>")),
       vrGeaccepteerd, "", "0599ZAAK42"},
      {"Du02 with a document only",
       Envelop(Bericht("genereerDocumentIdentificatie_Du02", "Du02",
                       "<ZKN:document><ZKN:identificatie>0599DOC7</ZKN:identificatie></ZKN:document>")),
       vrGeaccepteerd, "", "0599DOC7"},
      {"Du02: the zaak counts, even without an identificatie",
       Envelop(Bericht("genereerZaakIdentificatie_Du02", "Du02",
                       "<ZKN:document><ZKN:identificatie>D1</ZKN:identificatie></ZKN:document>"
                       "<ZKN:zaak><ZKN:omschrijving>x</ZKN:omschrijving></ZKN:zaak>")),
       vrGeaccepteerd, "", ""},
      {"Du02 without zaak and document", Envelop(Bericht("genereerZaakIdentificatie_Du02", "Du02")),
       vrGeaccepteerd, "", ""},
      {"La01 with antwoord/object",
       Envelop(Bericht("zakLa01", "La01",
                       "<StUF:melding>gevonden</StUF:melding><ZKN:antwoord><ZKN:object "
                       "StUF:entiteittype=\"ZAK\"><ZKN:identificatie>"
                       "1234567890123456789012345678901234567890</ZKN:identificatie></ZKN:object>"
                       "</ZKN:antwoord>")),
       vrGeaccepteerd, "gevonden", "1234567890123456789012345678901234567890"},
      {"La01 without object",
       Envelop(Bericht("zakLa01", "La01", "<ZKN:antwoord><ZKN:identificatie>Z</ZKN:identificatie></ZKN:antwoord>")),
       vrGeaccepteerd, "", ""},
      {"unknown code, melding still read",
       Envelop(Bericht("zakLa02", "La02", "<StUF:melding>m</StUF:melding>")), vrOnbekendAntwoord, "m", ""},
      {"no berichtcode", Envelop("<StUF:Bv02Bericht><StUF:melding>m</StUF:melding></StUF:Bv02Bericht>"),
       vrOnbekendAntwoord, "m", ""},
      {"a code is read whole", Envelop(Bericht("Bv02Bericht", "Bv02/Fo02")), vrOnbekendAntwoord, "", ""},
      {"names without regard to case, the first of a name counts",
       Envelop("<StUF:BV02BERICHT><StUF:STUURGEGEVENS><StUF:BerichtCode>BV02</StUF:BerichtCode></StUF:STUURGEGEVENS>"
               "<StUF:MELDING>eerste</StUF:MELDING><StUF:melding>tweede</StUF:melding></StUF:BV02BERICHT>"),
       vrGeaccepteerd, "eerste", ""},
      {"escaped text is read unescaped",
       Envelop(Bericht("Bv02Bericht", "Bv02", "<StUF:melding>A &amp; B &lt;1&gt;</StUF:melding>")),
       vrGeaccepteerd, "A & B <1>", ""},
      // The message escaped as the Body's text, its lines broken by <br/>
      // elements in no namespace.
      {"Bv02 escaped in the Body, its lines broken by <br/>",
       Envelop("&lt;StUF:Bv02Bericht&gt;<br/>  &lt;StUF:stuurgegevens&gt;<br/>    "
               "&lt;StUF:berichtcode&gt;Bv02&lt;/StUF:berichtcode&gt;<br/>  &lt;/StUF:stuurgegevens&gt;<br/>  "
               "&lt;StUF:melding&gt;ZAAK-2024-0002&lt;/StUF:melding&gt;<br/>&lt;/StUF:Bv02Bericht&gt;"),
       vrGeaccepteerd, "ZAAK-2024-0002", ""},
      {"another envelope prefix, Body in another case",
       "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\" "
       "xmlns:st=\"http://www.egem.nl/StUF/StUF0301\"><S:BODY><st:Bv02Bericht><st:stuurgegevens>"
       "<st:berichtcode>Bv02</st:berichtcode></st:stuurgegevens><st:melding>ok</st:melding>"
       "</st:Bv02Bericht></S:BODY></S:Envelope>",
       vrGeaccepteerd, "ok", ""},
      {"only the Body's first element counts",
       Envelop("<StUF:Fout/>" + Bericht("Bv02Bericht", "Bv02")), vrOnbekendAntwoord, "", ""},
      {"envelope in the default namespace, without prefixes",
       "<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:StUF=\"http://www.egem.nl/StUF/StUF0301\">"
       "<Body>" + Bericht("Bv02Bericht", "Bv02", "<StUF:melding>ok</StUF:melding>") + "</Body></Envelope>",
       vrGeaccepteerd, "ok", ""},
      {"no Body", "<soapenv:Envelope" + std::string(kNamespaces) + "><soapenv:Header/></soapenv:Envelope>",
       vrOnbekendAntwoord, "", ""},
      {"Body without an element", Envelop(""), vrOnbekendAntwoord, "", ""},
      {"Body with text only", Envelop("Bv02"), vrOnbekendAntwoord, "", ""},
      {"an HTML page", "<html><body><h1>502 Bad Gateway</h1></body></html>", vrOnbekendAntwoord, "", ""},
      {"not XML at all", "Service Unavailable", vrOnbekendAntwoord, "", ""},
      {"a broken text", "<soapenv:Envelope><soapenv:Body><", vrOnbekendAntwoord, "", ""},
      {"empty", "", vrOnbekendAntwoord, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TObjAntwoordbericht antwoord;
    EXPECT_EQ(antwoord.LeesAntwoord(c.reply), c.result);
    EXPECT_EQ(antwoord.FMelding, c.melding);
    EXPECT_EQ(antwoord.FIdentificatie, c.identificatie);
  }
}

TEST(Antwoordbericht, ALaterReadStartsAfresh) {
  TObjAntwoordbericht antwoord;
  ASSERT_EQ(antwoord.LeesAntwoord(Envelop(Bericht("x_Du02", "Du02",
                                                  "<StUF:melding>m</StUF:melding><ZKN:zaak><ZKN:"
                                                  "identificatie>Z1</ZKN:identificatie></ZKN:zaak>"))),
            vrGeaccepteerd);
  ASSERT_EQ(antwoord.FIdentificatie, "Z1");
  EXPECT_EQ(antwoord.LeesAntwoord(Envelop(Bericht("Bv02Bericht", "Bv02"))), vrGeaccepteerd);
  EXPECT_EQ(antwoord.FMelding, "");
  EXPECT_EQ(antwoord.FIdentificatie, "");
  EXPECT_EQ(antwoord.LeesAntwoord(Envelop("")), vrOnbekendAntwoord);
  EXPECT_EQ(antwoord.LeesAntwoord("niets"), vrOnbekendAntwoord);
}

TEST(Antwoordbericht, LeesFoutReadsASoapFault) {
  struct Case {
    const char* what;
    std::string error;
    std::string faultCode;
    std::string faultString;
  } cases[] = {
      {"fault with detail", kSoapFault, "SOAP-ENV:Server", "Zaaktype onbekend"},
      {"fault without detail",
       "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
       "<faultcode>soap:Client</faultcode><faultstring>Ongeldig bericht &amp; meer</faultstring>"
       "</soap:Fault></soap:Body></soap:Envelope>",
       "soap:Client", "Ongeldig bericht & meer"},
      {"fault without faultstring",
       "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault><faultcode>soap:Server</faultcode></soap:Fault></soap:Body>"
       "</soap:Envelope>",
       "soap:Server", ""},
      {"children of another namespace are not the fault fields",
       "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:f=\"u\"><soap:Body>"
       "<soap:Fault><f:faultcode>soap:Server</f:faultcode><f:faultstring>s</f:faultstring></soap:Fault>"
       "</soap:Body></soap:Envelope>",
       "", ""},
      {"SOAP 1.2 fault: Code/Value and Reason/Text under the envelope's prefix",
       "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body><env:Fault>"
       "<env:Code><env:Value>env:Receiver</env:Value><env:Subcode><env:Value>x</env:Value></env:Subcode></env:Code>"
       "<env:Reason><env:Text xml:lang=\"nl\">Zaaktype OMV-REG is niet actief</env:Text></env:Reason>"
       "</env:Fault></env:Body></env:Envelope>",
       "env:Receiver", "Zaaktype OMV-REG is niet actief"},
      {"SOAP 1.2 fault in the default namespace",
       "<Envelope xmlns=\"http://www.w3.org/2003/05/soap-envelope\"><Body><Fault><Code><Value>Sender</Value></Code>"
       "<Reason><Text>Ongeldig</Text></Reason></Fault></Body></Envelope>",
       "Sender", "Ongeldig"},
      {"a bare Fo02 in the Body: its body's code and omschrijving",
       "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
       "<StUF:Fo02Bericht xmlns:StUF=\"http://www.egem.nl/StUF/StUF0301\"><StUF:stuurgegevens><StUF:berichtcode>Fo02"
       "</StUF:berichtcode></StUF:stuurgegevens><StUF:body><StUF:code>StUF058</StUF:code><StUF:plek>server</StUF:plek>"
       "<StUF:omschrijving>Zaaktype OMV-REG is niet actief</StUF:omschrijving></StUF:body></StUF:Fo02Bericht>"
       "</soap:Body></soap:Envelope>",
       "StUF058", "Zaaktype OMV-REG is niet actief"},
      {"a bare Fo03 without omschrijving: its details",
       "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><Fo03 "
       "xmlns=\"http://www.egem.nl/StUF/StUF0300\"><stuurgegevens><berichtcode>Fo03</berichtcode></stuurgegevens>"
       "<body><code>StUF055</code><details>Onbekende zaak</details></body></Fo03></soap:Body></soap:Envelope>",
       "StUF055", "Onbekende zaak"},
      {"Body without an element", "<soap:Envelope><soap:Body></soap:Body></soap:Envelope>", "code van de aanroeper",
       "tekst van de aanroeper"},
      {"no Body", "<soap:Envelope><soap:Header/></soap:Envelope>", "code van de aanroeper", "tekst van de aanroeper"},
      {"transport error text", "Could not connect to server", "code van de aanroeper", "tekst van de aanroeper"},
      {"HTML page", "<html><body>Internal Server Error</body></html>", "code van de aanroeper",
       "tekst van de aanroeper"},
      {"empty", "", "code van de aanroeper", "tekst van de aanroeper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TObjAntwoordbericht antwoord;
    std::string faultCode = "code van de aanroeper";
    std::string faultString = "tekst van de aanroeper";
    EXPECT_EQ(antwoord.LeesFout(c.error, faultCode, faultString), vrFout);
    EXPECT_EQ(faultCode, c.faultCode);
    EXPECT_EQ(faultString, c.faultString);
  }
}

TEST(Antwoordbericht, LeesFoutAfterAReplyOnTheSameObject) {
  TObjAntwoordbericht antwoord;
  antwoord.LeesAntwoord(Envelop(Bericht("Bv02Bericht", "Bv02", "<StUF:melding>m</StUF:melding>")));
  std::string faultCode;
  std::string faultString;
  EXPECT_EQ(antwoord.LeesFout(kSoapFault, faultCode, faultString), vrFout);
  EXPECT_EQ(faultCode, "SOAP-ENV:Server");
  EXPECT_EQ(faultString, "Zaaktype onbekend");
}
