// Message files, the test answer file and the time texts of messages.
//
// A message file holds one message text that the system received or sent,
// followed by CR LF, in the configured message folder. Its name is the time
// stamp "yyyymmddhhnnsszzz", "_", the direction and ".xml". Files are made
// exclusively with mode 0640 (they hold personal data): a second text saved
// under the same name in the same millisecond gets "_1", "_2", ... before
// ".xml", so no text overwrites another.
#pragma once

#include <string>
#include <string_view>

#include "DateTime.h"

class TFrmDataModule;

// The directions of saved messages.
namespace BerichtRichting {
inline constexpr std::string_view VanZaakNaarTava = "Bericht_Van_Zaak_Naar_Tava";
inline constexpr std::string_view VanLumoNaarTava = "Bericht_Van_Lumo_Naar_Tava";
inline constexpr std::string_view VanTavaNaarZaak = "Bericht_Van_Tava_Naar_Zaak";
inline constexpr std::string_view VanTavaNaarLumo = "Bericht_Van_Tava_Naar_Lumo";
inline constexpr std::string_view VanOnbekendNaarTava = "Bericht_Van_Onbekend_Naar_Tava";
}  // namespace BerichtRichting

// The test answer file in the message folder.
inline constexpr std::string_view AntwoordBerichtBestand = "antwoordbericht.xml";

// The source of the log lines of the message routines.
inline constexpr std::string_view BerichtRoutinesBron = "UWorkerAlgemeen";

// Saves Text and CR LF as Folder + Name + ".xml" (Folder ends in "/"). Does
// nothing when any of the three is empty. A file that cannot be written is
// logged at level 1 and not raised: the request goes on. The result is the
// path written, or "" when nothing was written.
std::string BewaarBericht(const std::string& name, std::string_view text, const std::string& folder);

// The file name (without extension) of a message saved now in the direction.
std::string MaakBerichtBestandsnaam(std::string_view direction, const TClock& clock = SystemClock());

// A request on the case system's road, as received: when "SaveBericht" of
// "Koppeling Zaak" is "T" (any case), it is saved in the direction given, in
// the data module's message folder. Gives whether that setting is on.
bool BewaarZaakVerzoek(TFrmDataModule& dataModule, std::string_view direction, std::string_view text,
                       const TClock& clock);

// The text of Folder + FileName: its lines, each followed by CR LF (lines end
// at CR LF, CR or LF). "" when either argument is empty or the file does not
// exist or cannot be read.
std::string LeesBerichtBestand(const std::string& folder, const std::string& fileName);

// The time of a message as "yyyymmddhhnnss" (stuf:tijdstipBericht) and as
// "yymmddhhnnss" (stuf:referentienummer).
std::string GeefTijdstipBericht(const TClock& clock = SystemClock());
std::string GeefReferentienummer(const TClock& clock = SystemClock());

// The object kind of an identification request: 0 "Zaak", 1 "Document",
// any other kind "".
std::string GeefIdentificatieSoort(int kind);
