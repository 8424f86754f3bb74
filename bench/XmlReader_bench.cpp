// Reading and writing message texts: a realistic 12 KB zakLk02 and a 5 MB
// message of the same shape, each also parsed by pugixml as a baseline.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>

#include "KoppelingWebservice.h"
#include "VoskParser.h"

namespace {

// One party block of a case notification, written as the case system sends
// it: indented, one element per line.
std::string PartyBlock(int n) {
  // The number goes into the bsn, the surname, the address key, the house number and the mail
  // address, so no two blocks of a message hold the same text; n = 12 gives bsn 123456712. The
  // block also has an escaped ampersand, attributes and an empty element, so that the readers meet
  // those cases too.
  const std::string id = std::to_string(n);
  return "      <ns:heeftAlsInitiator stuf:entiteittype=\"ZAKBTRINI\" stuf:verwerkingssoort=\"T\">\r\n"
         "        <ns:gerelateerde>\r\n"
         "          <ns:natuurlijkPersoon stuf:entiteittype=\"NPS\" stuf:verwerkingssoort=\"T\">\r\n"
         "            <bg:inp.bsn>1234567" + id + "</bg:inp.bsn>\r\n"
         "            <bg:geslachtsnaam>Jansen &amp; Zn " + id + "</bg:geslachtsnaam>\r\n"
         "            <bg:voorvoegselGeslachtsnaam>van der</bg:voorvoegselGeslachtsnaam>\r\n"
         "            <bg:voorletters>J.P.</bg:voorletters>\r\n"
         "            <bg:voornamen>Jan Pieter</bg:voornamen>\r\n"
         "            <bg:geslachtsaanduiding>M</bg:geslachtsaanduiding>\r\n"
         "            <bg:geboortedatum stuf:indOnvolledigeDatum=\"V\">19700101</bg:geboortedatum>\r\n"
         "            <bg:verblijfsadres>\r\n"
         "              <bg:aoa.identificatie>0363200000" + id + "</bg:aoa.identificatie>\r\n"
         "              <bg:wpl.woonplaatsNaam>Amsterdam</bg:wpl.woonplaatsNaam>\r\n"
         "              <bg:gor.openbareRuimteNaam>Dorpsstraat</bg:gor.openbareRuimteNaam>\r\n"
         "              <bg:aoa.postcode>1234AB</bg:aoa.postcode>\r\n"
         "              <bg:aoa.huisnummer>" + id + "</bg:aoa.huisnummer>\r\n"
         "              <bg:aoa.huisletter>a</bg:aoa.huisletter>\r\n"
         "            </bg:verblijfsadres>\r\n"
         "            <bg:sub.telefoonnummer>0201234567</bg:sub.telefoonnummer>\r\n"
         "            <bg:sub.emailadres>jan" + id + "@example.org</bg:sub.emailadres>\r\n"
         "          </ns:natuurlijkPersoon>\r\n"
         "        </ns:gerelateerde>\r\n"
         "        <ns:code xsi:nil=\"true\" stuf:noValue=\"geenWaarde\"/>\r\n"
         "        <ns:omschrijving>Initiator</ns:omschrijving>\r\n"
         "      </ns:heeftAlsInitiator>\r\n";
}

std::string Message(std::size_t targetBytes) {
  // Declares the four prefixes the party blocks use (ns, stuf, bg, xsi); a block with a new prefix
  // needs its declaration here. Head leaves Envelope, Body, zakLk02 and object open, and tail
  // closes them in the reverse order.
  std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:ns=\"http://www.egem.nl/StUF/sector/zkn/0310\" xmlns:stuf=\"http://www.egem.nl/StUF/StUF0301\" "
      "xmlns:bg=\"http://www.egem.nl/StUF/sector/bg/0310\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
      "  <soapenv:Body>\r\n"
      "    <ns:zakLk02>\r\n"
      "      <ns:stuurgegevens>\r\n"
      "        <stuf:berichtcode>Lk02</stuf:berichtcode>\r\n"
      "        <stuf:zender><stuf:organisatie>ORG</stuf:organisatie><stuf:applicatie>ZS</stuf:applicatie></stuf:zender>\r\n"
      "        <stuf:ontvanger><stuf:organisatie>ORG</stuf:organisatie><stuf:applicatie>LUMO</stuf:applicatie></stuf:ontvanger>\r\n"
      "        <stuf:referentienummer>240305143000</stuf:referentienummer>\r\n"
      "        <stuf:tijdstipBericht>20240305143000</stuf:tijdstipBericht>\r\n"
      "        <stuf:entiteittype>ZAK</stuf:entiteittype>\r\n"
      "      </ns:stuurgegevens>\r\n"
      "      <ns:parameters><stuf:mutatiesoort>T</stuf:mutatiesoort><stuf:indicatorOvername>V</stuf:indicatorOvername></ns:parameters>\r\n"
      "      <ns:object stuf:entiteittype=\"ZAK\" stuf:verwerkingssoort=\"T\">\r\n"
      "        <ns:identificatie>0363201234567890</ns:identificatie>\r\n"
      "        <ns:omschrijving>Omgevingsvergunning voor het bouwen van een woning</ns:omschrijving>\r\n"
      "        <ns:startdatum>20240305</ns:startdatum>\r\n"
      "        <ns:registratiedatum>20240305</ns:registratiedatum>\r\n"
      "        <ns:kenmerk><ns:kenmerk>W-2024-0001</ns:kenmerk><ns:bron>LUMO</ns:bron></ns:kenmerk>\r\n";
  std::string tail =
      "      </ns:object>\r\n"
      "    </ns:zakLk02>\r\n"
      "  </soapenv:Body>\r\n"
      "</soapenv:Envelope>\r\n";
  std::string body;
  // The size is tested before a block is added, so the text reaches targetBytes and passes it by
  // less than one block: 12 * 1024 gives at least 12,288 bytes. A target smaller than head and
  // tail together gives a message without a party.
  for (int n = 1; head.size() + body.size() + tail.size() < targetBytes; ++n) body += PartyBlock(n);
  return head + body + tail;
}

const std::string& Small() {
  // Built at the first call and kept until the program ends, so the reference stays valid and
  // repeated runs measure the same text.
  static const std::string s = Message(12 * 1024);
  return s;
}

const std::string& Large() {
  static const std::string s = Message(5 * 1024 * 1024);
  return s;
}

// The texts as the worker reads them: with the namespace prefixes stripped.
const std::string& SmallStripped() {
  // Stripped once and kept, so that the cost of stripping stays out of the figures of the reading
  // benchmarks that use this text.
  static const std::string s = VerwijderPrefixen(Small());
  return s;
}

const std::string& LargeStripped() {
  static const std::string s = VerwijderPrefixen(Large());
  return s;
}

void Read(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    // A new parser for each iteration: the figure includes building the tree and freeing it, and
    // no iteration starts from the tree of the one before.
    TVoskParser p;
    p.SetXML(text);
    benchmark::DoNotOptimize(p.Parser().Root().SubItemCount());
  }
  // The rate counts bytes of input, so the figures of the raw and the stripped text are each
  // relative to their own length.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Prefix stripping, which the worker runs on every request text before reading.
void StripPrefixes(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    const std::string out = VerwijderPrefixen(text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void ReadPugi(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    pugi::xml_document doc;
    // load_buffer parses a copy of its own and leaves the shared text unchanged, which the next
    // iterations need; the time of that copy is part of the baseline.
    benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Write(benchmark::State& state, const std::string& text) {
  TVoskParser p;
  // Parsed once, ahead of the timed loop, so only the writing is measured. The prefixes go first,
  // as they do for a text the worker reads.
  p.SetXML(VerwijderPrefixen(text));
  p.Parser().SetCrLfInAsString(false);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = p.GetXML();
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  // Counts the bytes written, not those of the text that was read; the length is that of the last
  // iteration's output.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The tokenizer alone, to show how reading divides between tokens and tree.
void Tokenize(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    TViewStream stream(text);
    TXMLTokenizer tokenizer(stream);
    std::size_t n = 0;
    std::string scratch;
    // The loop relies on a new tokenizer standing on its first token already: it reads a token
    // before it moves on. Only the length of the view is used, and it is taken before NextToken.
    while (tokenizer.TokenKind() != TXMLTokenKind::EndOfData) {
      n += tokenizer.TokenView(scratch).size();
      tokenizer.NextToken();
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

// The text argument is evaluated inside the function that runs the benchmark, ahead of its timed
// loop, so making the text is not measured. The second argument only completes the name: this one
// reports as Tokenize/zakLk02_12KB.
BENCHMARK_CAPTURE(Tokenize, zakLk02_12KB, Small());

BENCHMARK_CAPTURE(Read, zakLk02_12KB, Small());
BENCHMARK_CAPTURE(ReadPugi, zakLk02_12KB, Small());
BENCHMARK_CAPTURE(Write, zakLk02_12KB, Small());
BENCHMARK_CAPTURE(StripPrefixes, zakLk02_12KB, Small());
BENCHMARK_CAPTURE(Read, zakLk02_12KB_stripped, SmallStripped());
BENCHMARK_CAPTURE(ReadPugi, zakLk02_12KB_stripped, SmallStripped());
// Milliseconds for the large message; the small one keeps the library's default of nanoseconds.
BENCHMARK_CAPTURE(Read, message_5MB, Large())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPugi, message_5MB, Large())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, message_5MB, Large())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StripPrefixes, message_5MB, Large())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, message_5MB_stripped, LargeStripped())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPugi, message_5MB_stripped, LargeStripped())->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
