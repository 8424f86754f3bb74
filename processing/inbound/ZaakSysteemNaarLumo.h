// One notification of the case system: a zakLk02 (a case was registered or
// changed) or an edcLk02 (a document was registered). The notification is
// read into objects (kenmerken, case, related objects, applicant), then a
// zakLk02 is classified, recognised as a known case whose codes are kept in
// step, recognised by a kenmerk, or handed to the creation of a new permit or
// complaint; an edcLk02 stores the case system's link, barcode and document
// code in the matching document row.
//
// The storing of one notification is one database transaction: committed when
// it is accepted, rolled back when it ends in a fault or an exception, so
// that the case system's retry finds nothing half made.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BerichtVerwerkers.h"
#include "ProcesVerwerking.h"
#include "inbound/Vergunning.h"
#include "zaak/AanvraagTag.h"

class TObjBetrekking;
class TObjAanvraagdDoor;
class TXMLItem;
class TtpvConfiguratie;

class TObjZaakSysteemNaarLumo : public TObjAanvraagTag, public IZaakSysteemNaarLumo {
 public:
  // configuratie: the snapshot the request started with (its busy-marker
  // folder); none means the snapshot in force.
  explicit TObjZaakSysteemNaarLumo(TRequestContext& context,
                                   std::shared_ptr<const TtpvConfiguratie> configuratie = nullptr);
  ~TObjZaakSysteemNaarLumo() override;
  using TObjAanvraagTag::Initialiseer;

  // Binds the data module and the message element, makes the default related
  // object, sets the request's message-saving switch from "SaveBericht" and
  // saves the request when it is on.
  void Initialiseer(TFrmDataModule& dataModule, TXMLItem* element, std::string_view requestText) override;
  TVerwerkingsResultaat VerwerkZakLk02() override;
  TVerwerkingsResultaat VerwerkEdcLk02() override;
  std::string ResultaatTekst() const override { return FResultaatTekst; }
  void ZetGeschrevenTekst(TGeschrevenTekst lezer) override { FGeschrevenTekst = std::move(lezer); }
  std::string Referentienummer() const override { return FReferentienummer; }

  // Reading of a zakLk02.
  bool LeesBericht();
  void LeesStuurgegevens();
  void LeesParameters();
  TXMLItem* GeefTweedeObject(TXMLItem* eerste) const;
  void LeesKenmerken(const TXMLItem* object);
  void LeesIdentificatie(const TXMLItem* object);
  void LeesZaaktypeCode(const TXMLItem* object);
  void LeesBetrekkingen(const TXMLItem* object);
  std::unique_ptr<TObjBetrekking> LeesBetrekking(const TXMLItem* heeftBetrekkingOp);
  void LeesZaak(const TXMLItem* object);
  void LeesAanvrager(const TXMLItem* object);
  // The kenmerk text of the first kenmerk of the bron kind; "" when none.
  std::string GeefKenmerk(std::uint8_t bronSoort) const;
  // The first related object of kind a, else of kind b, else the default one.
  TObjBetrekking* GeefBetrekking(std::uint8_t a, std::uint8_t b) const;

  // Handling of a zakLk02. The known-case tests keep the codes of the case
  // they find in step; a code write that the database refuses leaves its
  // message in FDatabaseFout (the case still counts as known).
  bool IsBekendeZaak();
  bool ZoekOpIntZaakcode(const std::string& dmsCode, const std::string& id);
  bool ZoekOpDmsZaakcode(const std::string& dmsCode, const std::string& id);
  // Each false when the database refused the write.
  bool ZetDmsZaakcode(int module, int key, const std::string& dmsCode, const std::string& id);
  bool ZetIntZaakcode(int module, int key, const std::string& id);
  bool ZetOloNummer(int module, int key);
  // The creation of a new complaint (case kind 5) and of a new permit (case
  // kinds 3, 4 and 6). A fault answer leaves the result text saying why.
  virtual TVerwerkingsResultaat MaakKlacht();
  virtual TVerwerkingsResultaat MaakVergunning();
  // The address kind whose LVO tag holds the tag, when exactly one of the
  // module's kinds does; else the default when it exists for the module;
  // else empty.
  void GeefAdressoort(const std::string& tag, const std::string& standaard, std::string& code);

  // Reading and handling of an edcLk02.
  bool LeesDocument();
  // The identificatie read can name its case or document again: not empty
  // and at most 40 characters. False with the reason ("Foute invoer: " and
  // what, e.g. "de zaak") in the result text.
  bool IdentificatieBruikbaar(const std::string& wat);
  void LeesLink(const TXMLItem* object);
  void LeesExtraElementen(const TXMLItem* object);
  int ZoekCorrespondentie();
  bool ZetDocumentgegevens(int key);

  // What the reader filled.
  TXMLItem* Element() const { return FElement; }
  const std::string& Identificatie() const { return FIdentificatie; }
  const std::string& ZaaktypeCode() const { return FZaaktypeCode; }
  const std::string& OntvangerApplicatie() const { return FOntvangerApplicatie; }
  const std::string& ZenderApplicatie() const { return FZenderApplicatie; }
  const std::string& Mutatiesoort() const { return FMutatiesoort; }
  const std::string& Link() const { return FLink; }
  const std::string& Barcode() const { return FBarcode; }
  std::uint8_t ZaakSoort() const { return FZaakSoort; }
  bool LangeIdentificatie() const { return FLangeIdentificatie; }
  const TKenmerken& Kenmerken() const { return FKenmerken; }
  const std::vector<std::unique_ptr<TObjBetrekking>>& Betrekkingen() const { return FBetrekkingen; }
  TObjVergunning* Vergunning() const { return FVergunning.get(); }
  TObjAanvraagdDoor* Aanvrager() const { return FAanvrager.get(); }

  // How long to wait for the other process's busy marker (tests shorten it).
  TWachtInstelling Wachten;

 protected:
  // The zakLk02 handling inside the notification's transaction, after the
  // busy marker was taken.
  TVerwerkingsResultaat VerwerkGelezenZaak();
  // The busy-marker folder of the configuration.
  std::string BezigMap() const;
  // Runs one code write with the code bound to its one parameter; false with
  // the database's message in FDatabaseFout when it is refused.
  bool SchrijfCode(const std::string& sql, const std::string& code);
  // A reason of the database on one line, as the log takes it.
  static std::string EenRegel(const std::string& tekst);
  // Runs the storing as one transaction: committed for an accepted
  // notification, rolled back for a fault or an exception.
  TVerwerkingsResultaat InTransactie(const std::function<TVerwerkingsResultaat()>& verwerk);

  std::shared_ptr<const TtpvConfiguratie> FConfiguratie;
  TXMLItem* FElement = nullptr;  // not owned
  std::string FIdentificatie;
  const TXMLItem* FIdentificatieItem = nullptr;  // the element it was read from
  TGeschrevenTekst FGeschrevenTekst;
  TKenmerken FKenmerken;
  std::string FZaaktypeCode;
  std::string FResultaatTekst;
  std::string FDatabaseFout;  // why the database refused a code write of a known case
  std::string FOntvangerApplicatie;
  std::string FZenderApplicatie;
  std::string FReferentienummer;
  std::string FLink;
  std::string FDocumentkenmerk;
  std::string FBarcode;
  std::uint8_t FZaakSoort = zsGeen;
  bool FLangeIdentificatie = false;
  std::string FMutatiesoort;
  std::unique_ptr<TObjVergunning> FVergunning;
  std::vector<std::unique_ptr<TObjBetrekking>> FBetrekkingen;
  std::unique_ptr<TObjAanvraagdDoor> FAanvrager;
};
