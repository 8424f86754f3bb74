#include "VerstuurBericht.h"

#include <exception>

#include "DbTypes.h"
#include "WebserviceVOSK.h"

void VerstuurBericht(const std::string& url, const std::string& soapAction, const std::string& body, bool useProxy,
                     bool useClientCertificate, std::string& error, TClientDataSet* dataset,
                     const std::string& charset, std::string& answer, std::string* answerContentType,
                     long* status) {
  answer.clear();
  error.clear();
  if (answerContentType != nullptr) answerContentType->clear();
  if (status != nullptr) *status = 0;
  try {
    TObjWebserviceVOSK client;
    client.Instellen(url, soapAction, charset, "text/xml");
    client.ZetClientCertificaat(useClientCertificate);
    answer = client.Verstuur(body, useProxy, dataset);
    error = client.LaatsteFout();
    if (answerContentType != nullptr) *answerContentType = client.AntwoordContentType();
    if (status != nullptr) *status = client.LaatsteStatus();
  } catch (const EDatabaseError&) {
    // A proxy row that cannot be read ends the request.
    throw;
  } catch (const std::exception& e) {
    // The client reports its own failures as error texts; anything else that
    // escapes it is reported the same way.
    answer.clear();
    error = e.what();
  }
}
