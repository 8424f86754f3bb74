#!/usr/bin/env bash
# Load benchmark of the inbound road: a whole zakLk02 of a known case (long
# identification found by its internal code, codes already in step) posted to
# the installed tavaserver, which sets up a worker, reads and classifies the
# notification, stores it in one transaction under the busy marker and
# answers Bv02. wrk drives it with 8 connections on loopback, against a
# throwaway PostgreSQL.
# The baseline: the statements one such request sends, recorded with the
# database's statement log and replayed with plain libpq, each round on a
# fresh connection of its own as each request has (connection time
# excluded, bench/ReplayStatements); the connection is timed apart as the
# data module makes it (bench/RoadBaseline).
# Usage: bench/wrk-inbound.sh [BUILD_DIR] [SECONDS] [CONNECTIONS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/bench/served.sh"
served_arguments "$@"
served_start "$build"

id40="ZAAK-BENCH-0000-1111-2222-3333-4444-5555"  # 40 characters: an internal code
psql_run -d lumo -c "update tbinitialisatie set d1logic = 'F' where dvitem = 'SaveBericht';
  insert into tbomgvergunning (dvzaakcode, dvintzaakcode, dvdmszaakcode, dvlvoaanvraagnr)
    values ('W2024-0001', '$id40', 'Z-2024-0042', '1234567')" >/dev/null

cat > "$work/zaklk02.xml" <<XML
<?xml version="1.0" encoding="ISO-8859-1"?><soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/" xmlns:ZKN="http://www.egem.nl/StUF/sector/zkn/0310" xmlns:StUF="http://www.egem.nl/StUF/StUF0301" xmlns:BG="http://www.egem.nl/StUF/sector/bg/0310"><soapenv:Body><ZKN:zakLk02><ZKN:stuurgegevens><StUF:berichtcode>Lk02</StUF:berichtcode><StUF:zender><StUF:applicatie>CASESYS</StUF:applicatie></StUF:zender><StUF:ontvanger><StUF:applicatie>LUMOKOP</StUF:applicatie></StUF:ontvanger><StUF:referentienummer>ZS-BENCH</StUF:referentienummer><StUF:tijdstipBericht>20240305101500</StUF:tijdstipBericht><StUF:entiteittype>ZAK</StUF:entiteittype></ZKN:stuurgegevens><ZKN:parameters><StUF:mutatiesoort>T</StUF:mutatiesoort><StUF:indicatorOvername>V</StUF:indicatorOvername></ZKN:parameters><ZKN:object StUF:entiteittype="ZAK" StUF:verwerkingssoort="T"><ZKN:kenmerk><ZKN:kenmerk>Z-2024-0042</ZKN:kenmerk><ZKN:bron>CASESYS</ZKN:bron></ZKN:kenmerk><ZKN:kenmerk><ZKN:kenmerk>1234567</ZKN:kenmerk><ZKN:bron>OLO</ZKN:bron></ZKN:kenmerk><ZKN:identificatie>$id40</ZKN:identificatie><ZKN:omschrijving>Bouwen van een schuur</ZKN:omschrijving><ZKN:startdatum>20240305</ZKN:startdatum><ZKN:heeftBetrekkingOp StUF:entiteittype="ZAKOBJ"><ZKN:gerelateerde><ZKN:adres StUF:entiteittype="AOA"><BG:wpl.woonplaatsNaam>Voorbeeldstad</BG:wpl.woonplaatsNaam><BG:gor.openbareRuimteNaam>Dorpsstraat</BG:gor.openbareRuimteNaam><BG:huisnummer>12</BG:huisnummer></ZKN:adres></ZKN:gerelateerde></ZKN:heeftBetrekkingOp><ZKN:heeftAlsInitiator><ZKN:gerelateerde><ZKN:natuurlijkPersoon StUF:entiteittype="NPS"><BG:inp.bsn>999990019</BG:inp.bsn><BG:geslachtsnaam>Berg</BG:geslachtsnaam></ZKN:natuurlijkPersoon></ZKN:gerelateerde></ZKN:heeftAlsInitiator><ZKN:isVan StUF:entiteittype="ZAKZKT"><ZKN:gerelateerde StUF:entiteittype="ZKT"><ZKN:code>ZT-OMV-REG</ZKN:code></ZKN:gerelateerde></ZKN:isVan></ZKN:object></ZKN:zakLk02></soapenv:Body></soapenv:Envelope>
XML
post() { curl -s -H 'Content-Type: text/xml; charset=ISO-8859-1' --data-binary @"$work/zaklk02.xml" "$@" "$url"; }
post | grep -q "<stuf:berichtcode>Bv02</stuf:berichtcode>" || { echo "wrk-inbound: the notification is not accepted" >&2; exit 1; }

# The statements of one request, from the statement log.
served_statements post

# One request at a time, each followed by one round of the baselines, so that
# all see the same machine; the medians of 31 count. The connection is timed
# as the data module makes it (RoadBaseline), the statements on a fresh
# connection of their own, connect excluded (ReplayStatements).
served_rounds 31 post

cat > "$work/post.lua" <<LUA
wrk.method = "POST"
local f = io.open("$work/zaklk02.xml", "rb")
wrk.body = f:read("*all")
f:close()
wrk.headers["Content-Type"] = "text/xml; charset=ISO-8859-1"
LUA
served_wrk

post | grep -q "<stuf:berichtcode>Bv02</stuf:berichtcode>" || echo "wrk-inbound: answers changed under load" >&2
echo "known-case zakLk02 through tavaserver, $connections connections, ${seconds}s, wrk threads $threads"
echo "  requests/s:                 $rps ${non2xx:+(non-2xx: $non2xx)}"
echo "  mean latency under load:    $latency"
echo "  one request alone:          ${alone_ms} ms"
echo "  statements of one request:  $statements (failed in replay: $failed)"
served_split
echo "  statements:"; sed 's/^/    /' "$work/statements.sql"
