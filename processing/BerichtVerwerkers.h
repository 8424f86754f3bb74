// The handlers the worker routes a request to: one for the notifications of
// the case system (zakLk02, edcLk02) and one for the internal messages of the
// application (actie A, W, D, B). The worker makes one handler per request
// through a TBerichtVerwerkers, hands it the request, runs the action of the
// kind and takes back the result and the texts of its answer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "BerichtTypen.h"

class TFrmDataModule;
class TXMLItem;
class TtpvConfiguratie;
struct TRequestContext;

// Handler of a notification of the case system.
class IZaakSysteemNaarLumo {
 public:
  virtual ~IZaakSysteemNaarLumo() = default;
  // Element: the SOAP Body's first child; RequestText: the request as
  // received. Sets the request's BewaarBerichten and saves the request.
  virtual void Initialiseer(TFrmDataModule& dataModule, TXMLItem* element, std::string_view requestText) = 0;
  // How an element of the request reads as the case system wrote it: its
  // text with each character that Windows-1252 lacks marked
  // (NaarEigenTekensetGemerkt) where the system's text has "?". Given after
  // Initialiseer; a handler that checks no codes ignores it.
  using TGeschrevenTekst = std::function<std::string(const TXMLItem&)>;
  virtual void ZetGeschrevenTekst(TGeschrevenTekst) {}
  // Each gives vrFout or vrGeaccepteerd.
  virtual TVerwerkingsResultaat VerwerkZakLk02() = 0;
  virtual TVerwerkingsResultaat VerwerkEdcLk02() = 0;
  // The account of the outcome, for the log; may be empty.
  virtual std::string ResultaatTekst() const = 0;
  // The referentienummer of the incoming message's stuurgegevens.
  virtual std::string Referentienummer() const = 0;
};

// Handler of an internal message of the application.
class ILumoNaarZaakSysteem {
 public:
  virtual ~ILumoNaarZaakSysteem() = default;
  // Element: the document element; Sectie: the settings section of the
  // kind. Sets the request's BewaarBerichten.
  virtual void Initialiseer(TFrmDataModule& dataModule, TXMLItem* element, const std::string& sectie,
                            const std::string& charset, bool lvoModus) = 0;
  virtual TVerwerkingsResultaat NieuweZaak() = 0;         // actie A
  virtual TVerwerkingsResultaat WijzigZaak() = 0;         // actie W
  virtual TVerwerkingsResultaat AanbiedenDocument() = 0;  // actie D
  virtual TVerwerkingsResultaat AanvragenBarcode() = 0;   // actie B
  // The error text of the last post (logged), and the fault read from it.
  virtual std::string TransportFout() const = 0;
  virtual std::string Foutcode() const = 0;
  virtual std::string Foutomschrijving() const = 0;
};

// What a handler is made with: the request's context and the configuration
// snapshot the request started with (its folders; none without one).
struct TVerwerkerOmgeving {
  TRequestContext& Context;
  std::shared_ptr<const TtpvConfiguratie> Configuratie;
};

// How the worker makes its handlers.
struct TBerichtVerwerkers {
  std::function<std::unique_ptr<IZaakSysteemNaarLumo>(const TVerwerkerOmgeving&)> ZaakSysteemNaarLumo;
  std::function<std::unique_ptr<ILumoNaarZaakSysteem>(const TVerwerkerOmgeving&)> LumoNaarZaakSysteem;
};

// The handlers of the service.
const TBerichtVerwerkers& StandaardBerichtVerwerkers();
