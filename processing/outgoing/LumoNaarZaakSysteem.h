// The internal message of the application: a document element naming an
// action (actie), a module, a key and a few codes. TObjLumoNaarZaakSysteem
// finds the case or document it is about, has a composer build the message
// of the action, posts it to the case system, reads the reply and writes the
// returned codes back.
//
// One operation per action (NieuweZaak, WijzigZaak, AanbiedenDocument,
// AanvragenBarcode) and one composing step per message (the Maak...Bericht
// operations, virtual so that another composer or a fake can stand in). The
// steps they share (posting, reading the reply, the identification request
// and the long case code question) are protected operations of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "BerichtVerwerkers.h"
#include "zaak/AanvraagTag.h"

class TXMLItem;

class TObjLumoNaarZaakSysteem : public TObjAanvraagTag, public ILumoNaarZaakSysteem {
 public:
  // Context: the request's context; it must outlive the object.
  explicit TObjLumoNaarZaakSysteem(TRequestContext& context);
  ~TObjLumoNaarZaakSysteem() override;

  using TObjAanvraagTag::Initialiseer;
  // Reads the action's settings and the message, sets the request's module
  // and sub-module and message-saving switch, and saves the message.
  void Initialiseer(TFrmDataModule& dataModule, TXMLItem* element, const std::string& sectie,
                    const std::string& charset, bool lvoModus) override;

  TVerwerkingsResultaat NieuweZaak() override;         // actie A
  TVerwerkingsResultaat WijzigZaak() override;         // actie W
  TVerwerkingsResultaat AanbiedenDocument() override;  // actie D
  TVerwerkingsResultaat AanvragenBarcode() override;   // actie B

  // The error text of the last post, or why no message was made.
  std::string TransportFout() const override { return FTransportFout; }
  std::string Foutcode() const override { return FFoutcode; }
  std::string Foutomschrijving() const override { return FFoutomschrijving; }

  // What the message was read as.
  std::int32_t ZaakKey() const { return FZaakKey; }
  std::int32_t KlachtKey() const { return FKlachtKey; }
  std::int32_t InspectieKey() const { return FInspectieKey; }
  std::int32_t DocumentKey() const { return FDocumentKey; }
  const std::string& ModuleTekst() const { return FModule; }
  std::uint8_t Zaaksoort() const { return FZaaksoort; }

  // The case kind of a module text: "IT" 1, "H" 2, "W" 3, "E" 4, "K" 5,
  // "O" 6 (without regard to case), anything else 0.
  static std::uint8_t BepaalZaaksoort(const std::string& module);
  // A decimal whole number of 32 bits (blanks around it allowed), else -1.
  static std::int32_t LeesSleutel(const std::string& tekst);

 protected:
  void LeesBericht();
  void ZoekInspectieZaak();
  void ZoekKlachtZaak();

  // The endpoint of a message kind: Ontvangstadres, _Asynchroon,
  // _VrijeBerichten, _BeantwoordVraag.
  std::string GeefOntvangstadres(std::uint8_t berichtsoort);
  // The value of a SOAPAction item of the section.
  std::string GeefSoapAction(const std::string& item);
  // Posts the text (or reads the test answer) and gives the answer; nothing
  // is posted to an empty endpoint.
  std::string Verstuur(const std::string& tekst, const std::string& soapAction, const std::string& adres);
  // The result of the answer (or of the transport error); keeps the melding
  // or the identification by message kind. Anything but accepted leaves its
  // reason in FTransportFout, and the case system's own reason in the fault
  // code and string. Where nothing came, the result is vrGeenAntwoord with
  // the transport's reason as fault string. An identification, or a melding
  // that is a code (meldingIsCode, outside Methode 1), that is not taken as
  // the case system wrote it (TObjAntwoordbericht::ZoekCodeFout) makes the
  // result a fault, and nothing of it is kept.
  TVerwerkingsResultaat VerwerkAntwoord(const std::string& antwoord, std::uint8_t berichtsoort,
                                        bool meldingIsCode = false);
  // FTransportFout becomes why the post was not accepted: the result, the
  // message code, the endpoint, and the HTTP status with the start of the
  // reply's body, or the transport's own error where no reply came.
  void MeldMislukteVerzending(TVerwerkingsResultaat resultaat, std::uint8_t berichtsoort);
  // The Di02 request for a case (0) or document (1) identification.
  TVerwerkingsResultaat GenereerIdentificatie(std::uint8_t objectSoort);
  // The same, for a message that cannot go without the identification: an
  // accepted answer without one counts as a fault.
  TVerwerkingsResultaat GenereerVerplichteIdentificatie(std::uint8_t objectSoort);
  // The zakLv01 question for the long code of dmszaakcode; its answer is
  // written into the case or inspection of the document.
  TVerwerkingsResultaat VraagLangeZaakcode();
  TVerwerkingsResultaat SchrijfIntZaakcode(const std::string& kort, const std::string& lang);

  // Composing steps: the message text, or "" (FTransportFout then says why).
  virtual std::string MaakNieuweZaakBericht();
  virtual std::string MaakWijzigZaakBericht();
  virtual std::string MaakDocumentBericht();
  virtual std::string MaakBarcodeBericht();
  virtual std::string MaakIdentificatieBericht(std::uint8_t objectSoort);
  virtual std::string MaakLangeZaakcodeBericht();
  // Saves a composed text as "Bericht_Van_Tava_Naar_Zaak" when messages are
  // saved (an empty text is not).
  void BewaarUitgaandBericht(const std::string& tekst);

  // The case code written back after actie A.
  std::string GeefZaakcode() const;
  // Runs a write-back (schrijf gives the database's text of a refused
  // statement, empty when all went through) in one transaction. When the
  // database refuses it, nothing of it stays, the refusal is logged at
  // level 1 and is the reason of the fault, and the result is false: the
  // action then sends nothing more and ends as a fault.
  bool SchrijfTerug(const std::string& wat, const std::function<std::string()>& schrijf);
  // The steps of actie D before its message: in Methode 1 the long case code
  // when only the short one is known, and the document's identification
  // (its own internal code, or a new one). Anything but accepted ends the
  // action with that result.
  TVerwerkingsResultaat VoorbereidenDocument();
  // A document message names the case it belongs to; a document whose case
  // identification would be empty is filed under no case, so it is not sent.
  // False (FTransportFout then says why) when the identification, taken from
  // the message's item bron, holds nothing but blanks.
  bool DocumentZaakBekend(const std::string& zaakIdentificatie, std::string_view bron);
  // The codes of an offered document, and the mark of a barcode request,
  // into the correspondence row (SchrijfTerug).
  bool SchrijfDocumentcodes();
  bool SchrijfBarcodeAanvraag();

  TXMLItem* FElement = nullptr;
  bool FTestAntwoord = false;
  std::int32_t FZaakKey = -1;
  std::int32_t FKlachtKey = -1;
  std::int32_t FInspectieKey = -1;
  std::int32_t FDocumentKey = -1;
  std::string FModule;
  std::string FStatus;
  std::string FInhoud;
  std::string FDmsZaakcode;
  std::string FIntZaakcode;
  std::string FTransportFout;
  std::string FAntwoordContentType;  // of the last post's answer or error body
  // The endpoint of the last post, the HTTP status of its reply (0: none)
  // and the start of that reply's body.
  std::string FAdres;
  long FHttpStatus = 0;
  std::string FAntwoordBegin;  // the reply's start as text of the log
  bool FAntwoordGzip = false;  // the reply is gzip-compressed
  std::string FSectie;
  std::string FFoutcode;
  std::string FFoutomschrijving;
  std::string FCharset;
  std::string FMelding;
  std::string FGegenereerdeIdentificatie;
  std::uint8_t FLvoModus = 0;
  std::uint8_t FVerzendwijze = 0;
  bool FMethode1 = false;
  bool FDocumentGecodeerd = false;
  std::uint8_t FZaaksoort = 0;

 private:
  TRequestContext& context_;
};
