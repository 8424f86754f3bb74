/*
 * Writes the codes of a case or an inspection into its database row, and tells which table and DMS
 * column belong to a kind of case. Initialiseer has to run first, because the writing methods use
 * the data module and ZetZaakcodes also takes the module from the context. Both Zet methods only
 * prepare the SQL; SchrijfZaakcodes adds the key, runs the updates and hands back the error text,
 * empty when there is none.
 */
#include "zaak/AanvraagTag.h"

#include "DataFuncties.h"
#include "DataModule.h"
#include "RequestContext.h"
#include "ToepOp.h"

// Keeps bare pointers, so the data module and the context must outlive this object.
void TObjAanvraagTag::Initialiseer(TFrmDataModule& dataModule, TRequestContext& context) {
  FDataModule = &dataModule;
  FWerkDataset = &dataModule.TblTbWorker;
  FContext = &context;
}

std::string TObjAanvraagTag::GeefTabel(int zaakSoort, int module) {
  // The kind goes before the module: an inspection gives tbinspecties whatever module its case
  // has. A module that is no case module gives an empty name.
  if (zaakSoort == zsInspectietraject) return "tbinspecties";
  if (zaakSoort == zsKlacht) return "tbklachten";
  // A case of module 7 is an environmental permit here.
  return TToepOp::IsZaakModule(module) ? TToepOp::GeefTabel(module, 2) : std::string();
}

std::string TObjAanvraagTag::GeefDmsKolom(int zaakSoort, int module) {
  if (zaakSoort == zsInspectietraject || zaakSoort == zsKlacht) return "dvdmszaakcode";
  return TToepOp::GeefDmsKolom(module);
}

std::string TObjAanvraagTag::ZetZaakcodes(int zaakKey, const std::string& dmsCode, const std::string& intCode,
                                          bool metIntCode) {
  const TToepOp& toepOp = FContext->ToepOp;
  const std::string tabel = TToepOp::GeefCodeTabel(toepOp.Module, toepOp.SubModule);
  // Without a code table nothing is written, and the empty result is the same as after a
  // successful update.
  if (tabel.empty()) return {};
  // Each statement stops right after "dnkey = " because SchrijfZaakcodes appends the key there:
  // key 12 gives "where dnkey = 12". Anything added behind it would break that.
  return SchrijfZaakcodes("UPDATE " + tabel + " SET " + TToepOp::GeefDmsKolom(toepOp.Module) +
                              " = :dmscode  where dnkey = ",
                          "UPDATE " + tabel + " SET DVINTZAAKCODE = :intcode  where dnkey = ", zaakKey, dmsCode,
                          intCode, metIntCode);
}

std::string TObjAanvraagTag::ZetInspectieZaakcodes(int inspectieKey, const std::string& dmsCode,
                                                   const std::string& intCode, bool metIntCode) {
  return SchrijfZaakcodes("UPDATE TbInspecties SET DVDMSZAAKCODE = :dmscode where dnkey = ",
                          "UPDATE TbInspecties SET DVINTZAAKCODE = :intcode where dnkey = ", inspectieKey, dmsCode,
                          intCode, metIntCode);
}

std::string TObjAanvraagTag::SchrijfZaakcodes(const std::string& dmsSql, const std::string& intSql, int key,
                                              const std::string& dmsCode, const std::string& intCode,
                                              bool metIntCode) {
  // A code is written whole or not at all: one cut short would be another
  // case's code.
  std::string fout = VoerCodeUpdateUit(dmsSql + std::to_string(key), dmsCode);
  // The internal code is written even if the DMS code failed, and the first error is the one
  // returned. Without metIntCode the DVINTZAAKCODE column is left untouched.
  if (metIntCode) {
    const std::string intFout = VoerCodeUpdateUit(intSql + std::to_string(key), intCode);
    if (fout.empty()) fout = intFout;
  }
  return fout;
}

// The code travels as a parameter value and never becomes part of the SQL text, so quotes in it
// need no escaping.
std::string TObjAanvraagTag::VoerCodeUpdateUit(const std::string& sql, const std::string& code) {
  int aantal = 0;
  return VoerSqlUitMetParameter(FDataModule->CmdTemp, sql, aantal, code);
}
