/*
 * Saves message texts under time-stamped names, reads a stored text back, and formats the clock
 * time for file names and message fields. BewaarZaakVerzoek checks the setting, has
 * MaakBerichtBestandsnaam build the name and passes it to BewaarBericht, which picks a free file
 * name and writes. Write failures are logged and end in an empty path, so the caller goes on
 * without a saved file.
 */
#include "BerichtBestanden.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

#include "DataModule.h"
#include "Log.h"
#include "ModulePath.h"
#include "Rtl.h"
#include "StringList.h"

namespace {

// Beyond this many texts in one millisecond under one name something else is
// wrong; the text is then reported as not saved.
constexpr int kMaxVolgnummer = 999;

void LogNietBewaard(const std::string& path, int error) {
  try {
    Log().Write(1, BerichtRoutinesBron, "Bericht niet bewaard in " + path + ": " + std::strerror(error));
  } catch (const std::exception&) {
    // A log that cannot be written must not end the request either.
  }
}

}  // namespace

std::string BewaarBericht(const std::string& name, std::string_view text, const std::string& folder) {
  if (name.empty() || text.empty() || folder.empty()) return {};
  std::string data;
  data.reserve(text.size() + 2);
  data.append(text).append("\r\n");
  const std::string stam = folder + name;
  for (int volgnummer = 0; volgnummer <= kMaxVolgnummer; ++volgnummer) {
    // Number 0 adds no suffix, so the names tried are stam.xml, stam_1.xml, stam_2.xml and so on
    // up to stam_999.xml.
    const std::string path = stam + (volgnummer == 0 ? std::string() : "_" + std::to_string(volgnummer)) + ".xml";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (fd < 0) {
      // A taken name is worth another try; a missing folder or a full disk would fail the same way
      // under the next number.
      if (errno == EEXIST) continue;
      LogNietBewaard(path, errno);
      return {};
    }
    bool geschreven = WriteAll(fd, data);
    // errno is read before close, which may overwrite it.
    int fout = geschreven ? 0 : errno;
    // close can report a write error that came late, so it counts as a failed save; an earlier
    // error from WriteAll keeps precedence.
    if (close(fd) != 0 && geschreven) {
      geschreven = false;
      fout = errno;
    }
    if (geschreven) return path;
    // A part of a text is no saved message.
    LogNietBewaard(path, fout);
    unlink(path.c_str());
    return {};
  }
  LogNietBewaard(stam + ".xml", EEXIST);
  return {};
}

std::string MaakBerichtBestandsnaam(std::string_view direction, const TClock& clock) {
  return FormatDateTime(TimeStampFormat::BestandsNaam, clock.Now()) + "_" + std::string(direction);
}

bool BewaarZaakVerzoek(TFrmDataModule& dataModule, std::string_view direction, std::string_view text,
                       const TClock& clock) {
  if (!AnsiSameText(dataModule.LeesInitialisatie("Koppeling Zaak", "SaveBericht", "L").AlsTekst(), "T")) return false;
  // The path is dropped: true tells that the setting is on, even when the text could not be saved.
  BewaarBericht(MaakBerichtBestandsnaam(direction, clock), text, dataModule.GeefMapSaveBericht());
  return true;
}

std::string LeesBerichtBestand(const std::string& folder, const std::string& fileName) {
  if (folder.empty() || fileName.empty()) return {};
  const std::string path = folder + fileName;
  if (!FileExists(path)) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream content;
  content << in.rdbuf();
  TStringList lines;
  lines.SetText(content.str());
  return lines.Text();
}

std::string GeefTijdstipBericht(const TClock& clock) {
  return FormatDateTime(TimeStampFormat::TijdstipBericht, clock.Now());
}

std::string GeefReferentienummer(const TClock& clock) {
  return FormatDateTime(TimeStampFormat::Referentienummer, clock.Now());
}

std::string GeefIdentificatieSoort(int kind) {
  switch (kind) {
    case 0:
      return "Zaak";
    case 1:
      return "Document";
    default:
      return {};
  }
}
