// The base of every object that holds a part of an incoming case (the
// notification, the case, a location, the applicant and its contacts) and of
// the handling of the application's internal message, which sends a case to
// the case system. It holds the data module with its work dataset and the
// request's context, chooses the case table and the DMS case code column of
// a case kind and module, and writes the case system's codes into a case
// row. The names come from the module map's catalogue.
#pragma once

#include <cstdint>
#include <string>

class TFrmDataModule;
class TClientDataSet;
struct TRequestContext;

// The kind of a case, from the case type code of a notification or the module
// text of an internal message.
enum TZaakSoort : std::uint8_t {
  zsGeen = 0,
  zsInspectietraject = 1,
  zsHandhaving = 2,         // module 3
  zsOmgevingsvergunning = 3,  // module 14
  zsMilieuvergunning = 4,   // module 7, sub-module 2
  zsKlacht = 5,
  zsOverigeVergunning = 6,  // module 2
};

// The longest case code a case row holds.
inline constexpr std::size_t MaxZaakcodeLengte = 40;

class TObjAanvraagTag {
 public:
  TObjAanvraagTag() = default;
  virtual ~TObjAanvraagTag() = default;
  TObjAanvraagTag(const TObjAanvraagTag&) = delete;
  TObjAanvraagTag& operator=(const TObjAanvraagTag&) = delete;

  // Stores the data module and the request's context and takes the data
  // module's TblTbWorker as the work dataset. Every override first calls
  // this one.
  virtual void Initialiseer(TFrmDataModule& dataModule, TRequestContext& context);

  TFrmDataModule* DataModule() const { return FDataModule; }
  TRequestContext* Context() const { return FContext; }

  // The case table of a case kind and module: tbinspecties (kind 1),
  // tbklachten (kind 5), else by module TbOvVergunningen (2), Tbhandhavingen
  // (3), TbMilVergunningen (7), TbOmgVergunning (14); empty for any other.
  static std::string GeefTabel(int zaakSoort, int module);
  // The DMS case code column of that table: dvdmszaakcode for kinds 1 and 5,
  // else the module's DMS code column of the module map.
  static std::string GeefDmsKolom(int zaakSoort, int module);

  // Writes the DMS case code (and with metIntCode the internal case code),
  // each whole and bound (a code longer than its column is refused), into the case row of the current
  // module (2, 3, 7 or 14; any other module writes nothing; module 7 with
  // sub-module 1 is an establishment, whose row is in TbMilInrichtingen).
  // The result is the database's text of a statement that failed, else
  // empty; callers that do not report failures may ignore it.
  std::string ZetZaakcodes(int zaakKey, const std::string& dmsCode, const std::string& intCode, bool metIntCode);
  // The same for an inspection (TbInspecties).
  std::string ZetInspectieZaakcodes(int inspectieKey, const std::string& dmsCode, const std::string& intCode,
                                    bool metIntCode);

 protected:
  // Runs one update of a case system's code, bound to the statement's one
  // parameter; the database's text when it refuses it, else empty.
  std::string VoerCodeUpdateUit(const std::string& sql, const std::string& code);

  TFrmDataModule* FDataModule = nullptr;    // not owned
  TClientDataSet* FWerkDataset = nullptr;   // the data module's TblTbWorker; not owned
  TRequestContext* FContext = nullptr;      // not owned

 private:
  // The DMS code and, with metIntCode, the internal code into one row: each
  // statement text ends in "where dnkey = " and
  // takes the key. The database's text of the first write it refused.
  std::string SchrijfZaakcodes(const std::string& dmsSql, const std::string& intSql, int key,
                               const std::string& dmsCode, const std::string& intCode, bool metIntCode);
};
