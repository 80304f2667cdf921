// SPDX-License-Identifier: MIT
#pragma once
// The part of the CUPS library that Print needs, loaded at the first Print and not at
// start-up, where the library and the ones it brings (TLS, Kerberos, Avahi) would cost every
// run its time and memory. Qt's print support loads it then anyway.

#include <cups/cups.h>

struct CupsLibrary {
    // The queue's defaults.
    decltype(&cupsGetNamedDest) getNamedDest;
    decltype(&cupsFreeDests) freeDests;
    decltype(&cupsGetOption) getOption;
    decltype(&cupsCopyDestInfo) copyDestInfo;
    decltype(&cupsFreeDestInfo) freeDestInfo;
    decltype(&cupsFindDestDefault) findDestDefault;
    decltype(&ippGetResolution) getResolution;
    // A connection of Print's own to the scheduler, whose waits Print bounds.
    decltype(&cupsServer) server;
    decltype(&ippPort) port;
    decltype(&cupsEncryption) encryption;
    decltype(&httpConnect2) connect;
    decltype(&httpSetTimeout) setTimeout;
    decltype(&httpClose) close;
    decltype(&ippNewRequest) newRequest;
    decltype(&cupsDoRequest) doRequest;
    decltype(&ippDelete) deleteIpp;
    // A job sent in one request with its page.
    decltype(&httpAssembleURIf) assembleUri;
    decltype(&cupsUser) user;
    decltype(&ippAddString) addString;
    decltype(&cupsSendRequest) sendRequest;
    decltype(&cupsWriteRequestData) writeRequestData;
    decltype(&cupsGetResponse) getResponse;
    decltype(&cupsLastError) lastError;
    decltype(&cupsLastErrorString) lastErrorString;
};

// Null when the library or one of its functions is missing.
const CupsLibrary* cupsLibrary();
