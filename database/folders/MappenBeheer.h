// The folders of a new case on disk and its default hyperlink, both made
// from templates in the settings table: folder templates in section
// "AANMAAKMAPPEN" (one item per folder, matched by the module's item
// pattern, only rows whose D1LOGIC is "T"), hyperlink templates in section
// "Hyperlink_basis" (one item per module). A template may hold %zaakjaar%,
// %zaakjaarmaand% and %zaaknr%, each replaced at its first occurrence.
//
// The templates were written for Windows file shares. Here every folder lies
// under one root folder on this host (TAVA_CASE_FOLDERS, see
// ZaakmappenRoot): a "\" reads as "/", a drive letter ("D:") or a share
// ("\\server\share") at the start of a template stands for the root, and a
// relative template lies under it. A template that would lead outside the
// root ("..", an absolute path elsewhere) or names a folder that a file
// share cannot hold is refused. Folders are made with mode 0750 at most.
//
// The hyperlink is stored with the case for the application's users and is
// therefore kept as the template writes it (only the placeholders filled).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DataSet.h"
#include "DateTime.h"

// The environment variable that names the root folder of the case folders.
inline constexpr const char* CaseFolderRootVariable = "TAVA_CASE_FOLDERS";

// The root folder of the case folders, ending in one "/": the value of
// TAVA_CASE_FOLDERS ("\" read as "/"; a relative value lies under the
// executable's folder), else the folder "Zaakmappen" beside the executable.
std::string ZaakmappenRoot();

// Where a filled-in folder template lies on this host, under the root (which
// ends in "/"): the path without trailing "/", or none when the template is
// refused. An empty template gives none as well (there is nothing to make).
std::optional<std::string> ZaakmapOpSchijf(std::string_view map, std::string_view root);

class TObjMappenBeheer {
 public:
  virtual ~TObjMappenBeheer() = default;
  // The dataset the settings queries run on (not owned).
  virtual void ZetDataset(TClientDataSet& dataSet) { dataSet_ = &dataSet; }

  // Whether a template row counts for the module and kind key: only module 6
  // with a kind key of at least 1 and a non-blank DVINFO limits it, to a
  // DVINFO that holds the key followed by ";".
  static bool VoorwaardeGeldig(std::string_view info, int module, int soortKey);
  // The template with %zaakjaar%, %zaakjaarmaand% and %zaaknr% replaced, each
  // at its first occurrence and without regard to case, in that order.
  static std::string VervangParameters(std::string_view sjabloon, std::string_view zaaknummer, TDateTime zaakdatum);

 protected:
  TClientDataSet* dataSet_ = nullptr;
};

class TObjAanmakenMappen : public TObjMappenBeheer {
 public:
  // The folder item pattern of a module ("OMGEVING_%"); empty when it has
  // none.
  static std::string ItemPatroon(int module, int subModule);
  // The folder templates of the module in the order the database returns
  // them; none when the settings table is not there. Any other failure of
  // the read passes to the caller.
  std::vector<std::string> GeefSjablonen(int module, int subModule, int soortKey);
  // Makes a filled-in folder with its missing parents under the root. An
  // empty name, or a folder that already exists, counts as made; anything
  // else at its path (a file) is a folder that could not be made. reden,
  // when given, receives why a folder was not made. Never raises.
  static bool MaakMap(std::string_view map, std::string_view root, std::string* reden = nullptr);
};

class TObjDefaultHyperlink : public TObjMappenBeheer {
 public:
  // The hyperlink item of a module ("Omgeving"); empty when it has none.
  static std::string HyperlinkItem(int module, int subModule);
  // The first hyperlink template row of the module, when it counts; else
  // empty.
  std::string GeefSjabloon(int module, int subModule, int soortKey);
};

// Makes every folder of the module's templates under the root; true when
// none failed (also when there are none). With melden set, the failed folders
// are reported through ShowError. mislukt, when given, receives each failed
// folder with the reason, as "folder (reason)", joined by "; ". The dataset
// is closed afterwards.
bool AanmakenMappen(TClientDataSet& dataSet, int module, std::string_view zaaknummer, TDateTime zaakdatum,
                    int subModule, bool melden, int soortKey, std::string_view root, std::string* mislukt = nullptr);
// The same under ZaakmappenRoot().
bool AanmakenMappen(TClientDataSet& dataSet, int module, std::string_view zaaknummer, TDateTime zaakdatum,
                    int subModule, bool melden, int soortKey, std::string* mislukt = nullptr);

// The default hyperlink of a new case; empty when the module has no template.
// The dataset is closed afterwards.
std::string BepaalDefaultHyperlink(TClientDataSet& dataSet, int module, std::string_view zaaknummer,
                                   TDateTime zaakdatum, int subModule, int soortKey);
