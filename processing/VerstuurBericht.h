// One post of a message to the case system through the outbound SOAP client.
#pragma once

#include <string>

class TClientDataSet;

// Posts Body to Url with the SOAPAction and the charset, as "text/xml" and
// without an Accept header, with or without the proxy and the client
// certificate. Dataset is the caller's work dataset (the data module's
// TblTbWorker), through which the client reads its proxy rows. Raises only
// when a proxy row cannot be read: Answer is the answer text as received,
// Error the client's error text (empty after a success; for an HTTP error
// status the body the server sent). An empty Answer with an empty Error means
// the case system gave nothing back. AnswerContentType, when given, gets the
// Content-Type header that came with the answer or the error body (empty when
// none came); Status, when given, the reply's HTTP status (0 when no reply
// came).
void VerstuurBericht(const std::string& url, const std::string& soapAction, const std::string& body, bool useProxy,
                     bool useClientCertificate, std::string& error, TClientDataSet* dataset,
                     const std::string& charset, std::string& answer, std::string* answerContentType = nullptr,
                     long* status = nullptr);

