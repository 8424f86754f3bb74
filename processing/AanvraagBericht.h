// One request: what kind of message it is, the routing to its handler, and
// the answer that goes back (Bv02 or Fo02; Bv03 or Fo03 in StUF-LVO 0305
// mode).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "BerichtTypen.h"
#include "BerichtVerwerkers.h"
#include "KoppelingWebservice.h"
#include "Tekenset.h"
#include "VoskParser.h"

class TClientDataSet;
class TFrmDataModule;
class TXMLItem;
class TtpvConfiguratie;
struct TRequestContext;

// The prefix of the elements of a SOAP envelope, in a tree read after
// LeesNamespaces: the root is the envelope when it is named P:Envelope (any
// case), which that reading gives a root bound to a SOAP envelope namespace
// and no other; then P, else "".
std::string GeefSoapPrefix(const TXMLItem& root);
// The envelope's first child named Prefix + ":Body" (any case); null when
// the root is no envelope or has no Body.
TXMLItem* ZoekSoapBody(const TXMLItem& root);
// Why the envelope holds more than one message: more than one SOAP Body, or
// more than one element in its Body. Empty when it holds one or none.
std::string ZoekMeerDanEenBericht(const TXMLItem& root);
// The element that stands for the message's root: the root itself, or, where
// markup before the root (a document type declaration, a processing
// instruction) or around it (a CDATA section) was read as a start tag that
// holds what follows, the first element in it that has a SOAP Body.
const TXMLItem& BerichtWortel(const TXMLItem& root);

class TObjAanvraagBericht {
 public:
  // A request without context reads only: nothing is routed or saved.
  TObjAanvraagBericht() = default;
  // configuratie: the snapshot the request started with, for the handlers.
  explicit TObjAanvraagBericht(TRequestContext& context,
                               const TBerichtVerwerkers& verwerkers = StandaardBerichtVerwerkers(),
                               std::shared_ptr<const TtpvConfiguratie> configuratie = nullptr);
  // Frees the request's parser.
  virtual ~TObjAanvraagBericht();
  TObjAanvraagBericht(const TObjAanvraagBericht&) = delete;
  TObjAanvraagBericht& operator=(const TObjAanvraagBericht&) = delete;

  // Binds the data module and its work dataset, empties the log text, and
  // reads the answer charset of "Koppeling ZAAK" and the StUF-LVO mode.
  void Initialiseer(TFrmDataModule& dataModule);
  // The kind of the request text as received (untrimmed), with the
  // Content-Type it came with. A request read as UTF-8 or another named
  // encoding (KiesTekenset) is converted to Windows-1252 first. The text
  // must outlive this object (Bericht() shows it). The reader takes a zero
  // byte as the end of its data, so the kind is what the text before it
  // shows.
  // A body in a Content-Encoding other than identity is not read: it is of
  // no kind, and its LeesFout names the encoding.
  TBerichtSoort BepaalBerichtsoort(std::string_view requestText, std::string_view contentType = {},
                                   std::string_view contentEncoding = {});
  // Why the request cannot be taken as it was read, empty when it can: it
  // came in a Content-Encoding, it holds a zero byte, the reader failed (nesting too deep, a tag cut off,
  // ...), the reader read part of it otherwise than it was written
  // (ZoekLeesfout), the text ended before its root element was closed, or,
  // in a notification of the case system, it is to be read as UTF-8 and is
  // not, it is in an encoding that cannot be converted, or the reader met
  // markup that it cannot take whole (a CDATA
  // section, a document type declaration, a processing instruction). Such a
  // request is refused by both handlers.
  const std::string& LeesFout() const { return FLeesFout; }
  // Why the request is of no kind that is handled ("Onbekend bericht: " and
  // what was found instead); empty for a kind that is handled.
  const std::string& OnbekendReden() const { return FOnbekendReden; }
  // The kind of an internal message: the actie of the root's document child.
  TBerichtSoort BepaalActie();
  std::string GeefSoapPrefix(const TXMLItem& root) const { return ::GeefSoapPrefix(root); }
  // The settings section of a kind, and its charset ("ISO-8859-1" when empty
  // or when there is no database).
  static std::string GeefSectie(TBerichtSoort soort);
  std::string GeefSectieCharset(TBerichtSoort soort);
  // Run the handler of the kind; the result decides the answer. A request
  // with a LeesFout is a fault without a handler, and its reason is not put
  // in the log text (the caller logs it): a notification is still saved as a
  // message file as received (with its answer) when saving is on, and its
  // answer keeps its reference number; an internal message sends nothing.
  TVerwerkingsResultaat VerwerkZaakSysteemBericht(TBerichtSoort soort);
  TVerwerkingsResultaat VerwerkLumoBericht(TBerichtSoort soort);
  // The answer text; saved as a message file when the request's
  // BewaarBerichten is on. Its envelope is SOAP 1.1, or SOAP 1.2 where the
  // request came in a SOAP 1.2 envelope, so that its sender reads it.
  std::string MaakAntwoord(TVerwerkingsResultaat resultaat, TBerichtSoort soort);
  // "Bv02" for result 2, else "Fo02" ("Bv03"/"Fo03" in StUF-LVO mode); with
  // the suffix the StUF-ZKN codes end in "Bericht".
  std::string GeefAntwoordcode(TVerwerkingsResultaat resultaat, bool metSuffix) const;

  TXMLItem* Element() const { return FElement; }
  const std::string& LogTekst() const { return FLogTekst; }
  const std::string& Charset() const { return FCharset; }
  std::string_view Bericht() const { return FBericht; }
  // The text of an element of the request's tree as the case system wrote
  // it: the same element of a reading of the request in which each
  // character that Windows-1252 lacks is marked (NaarEigenTekensetGemerkt).
  // The reading is made at the first call.
  std::string GeschrevenTekst(const TXMLItem& item);

 protected:
  TFrmDataModule* FDataModule = nullptr;    // not owned
  TClientDataSet* FWerkDataset = nullptr;   // the data module's TblTbWorker; not owned
  TXMLItem* FElement = nullptr;             // the element being handled; not owned
  std::unique_ptr<TVoskParser> FParser;     // the parsed request
  std::string FLogTekst;
  std::string FFoutcode;
  std::string FFoutomschrijving;
  std::string FCharset = "ISO-8859-1";
  std::optional<std::string> FCharsetZaak;  // the case section's, read by Initialiseer
  bool FLvoModus = false;
  std::string FReferentienummer;
  std::string FCrossRefnummer;
  std::string_view FBericht;  // the request as received; the caller keeps the text
  TTekensetKeuze FTekenset;   // how it is read, as its encoding and Content-Type say
  std::unique_ptr<TVoskParser> FGemerkt;  // GeschrevenTekst's reading
  std::string FLeesFout;
  std::string FOnbekendReden;
  TNamespaceSoort FBerichtNamespace = TNamespaceSoort::Geen;  // of the element in the SOAP Body
  bool FSoap12 = false;  // the request came in a SOAP 1.2 envelope

 private:
  // The kind by the tree the parser read; sets the element being handled.
  TBerichtSoort BepaalSoort();

  TRequestContext* context_ = nullptr;
  const TBerichtVerwerkers* verwerkers_ = nullptr;
  std::shared_ptr<const TtpvConfiguratie> configuratie_;
};
