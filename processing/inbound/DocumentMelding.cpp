// The edcLk02: a document the case system registered. Its link, barcode and
// document code go into the one document row of TbCorrespondentie whose code
// is the notification's identification.
#include "DataFuncties.h"
#include "DataModule.h"
#include "KoppelingWebservice.h"
#include "Rtl.h"
#include "SqlText.h"
#include "inbound/ZaakSysteemNaarLumo.h"

namespace {
constexpr std::size_t kLangeIdentificatie = 40;
}  // namespace

bool TObjZaakSysteemNaarLumo::LeesDocument() {
  LeesStuurgegevens();
  TXMLItem* object = FElement == nullptr ? nullptr : FElement->ItemOfName("object");
  if (object == nullptr) {
    FResultaatTekst = "Foute invoer: de edcLk02 heeft geen object";
    return false;
  }
  object = GeefTweedeObject(object);
  LeesIdentificatie(object);
  LeesLink(object);
  LeesExtraElementen(object);
  return true;
}

void TObjZaakSysteemNaarLumo::LeesLink(const TXMLItem* object) { FLink = ItemTekst(object, "link"); }

void TObjZaakSysteemNaarLumo::LeesExtraElementen(const TXMLItem* object) {
  const TXMLItem* extra = object->ItemOfName("extraElementen");
  if (extra == nullptr) return;
  // An extraElement of StUF, by the whole name in its attribute naam.
  for (int i = 0; i < extra->SubItemCount(); ++i) {
    const TXMLItem* element = extra->SubItems(i);
    if (!AnsiSameText(element->Name(), "extraElement")) continue;
    if (HeeftAttribuut(*element, "naam", "documentkenmerk")) FDocumentkenmerk = element->Text();
    if (HeeftAttribuut(*element, "naam", "barcode")) {
      FBarcode = element->Text();
      return;
    }
  }
}

TVerwerkingsResultaat TObjZaakSysteemNaarLumo::VerwerkEdcLk02() {
  if (!LeesDocument()) return vrFout;
  if (!IdentificatieBruikbaar("het document")) return vrFout;
  if (!FDataModule->DbVanaf314) return vrGeaccepteerd;
  return InTransactie([this] {
    const int key = ZoekCorrespondentie();
    if (key == -1) return vrGeaccepteerd;
    return ZetDocumentgegevens(key) ? vrGeaccepteerd : vrFout;
  });
}

int TObjZaakSysteemNaarLumo::ZoekCorrespondentie() {
  const std::string kolom = FIdentificatie.size() == kLangeIdentificatie ? "dvintdoccode" : "dvdmsdoccode";
  return GeefIntegerUitSql(*FWerkDataset,
                           "select dnkey from TbCorrespondentie where " + kolom + " = " + QuoteSqlText(FIdentificatie),
                           -1, -1, {}, true);
}

// A row that cannot be written makes the notification a fault, so that the
// case system offers it again instead of taking it as stored. A row that is
// gone by now (removed since it was found) is left gone: editing an empty
// dataset would append a new document row.
bool TObjZaakSysteemNaarLumo::ZetDocumentgegevens(int key) {
  TSluitAltijd sluit(*FWerkDataset);
  FWerkDataset->Close();
  FWerkDataset->SetCommandText("select * from TbCorrespondentie where dnkey = " + std::to_string(key));
  FWerkDataset->Open();
  if (IsLeeg(*FWerkDataset)) return true;
  FWerkDataset->Edit();
  auto zet = [&](const char* kolom, const std::string& waarde) {
    TField& veld = FWerkDataset->FieldByName(kolom);
    if (waarde.empty()) {
      veld.Clear();
    } else {
      veld.SetAsString(waarde);
    }
  };
  zet("dvdmskenmerk", FLink);
  zet("dvdmsbarcode", FBarcode);
  if (FIdentificatie.size() == kLangeIdentificatie && !FDocumentkenmerk.empty()) zet("dvdmsdoccode", FDocumentkenmerk);
  FWerkDataset->Post();
  if (FWerkDataset->ApplyErrors().empty()) return true;
  FResultaatTekst = "Document " + std::to_string(key) + " niet bijgewerkt: " + FWerkDataset->ApplyErrors().front();
  return false;
}
