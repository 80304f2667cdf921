// SPDX-License-Identifier: MIT
#include "platform/print/CupsLibrary.h"

#include <QLibrary>
#include <optional>
#include <type_traits>

// Resolves the CUPS functions by name at run time and hands out one table of pointers to them. The
// first call does the look-up; later calls get the same table, or null again, since a failure is
// kept too and not retried. On null, awaitSpooler() simply returns, while SpooledPage::handOver()
// raises an error.
const CupsLibrary* cupsLibrary() {
    static const std::optional<CupsLibrary> loaded = []() -> std::optional<CupsLibrary> {
        // The 2 is the library's major version. QLibrary's destructor does not unload, so the
        // pointers outlive this local.
        QLibrary library(QStringLiteral("cups"), 2);
        const auto resolve = [&](auto& function, const char* name) {
            // The cast takes its type from the member, so nothing checks that the name given
            // matches it.
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                library.resolve(name));
            return function != nullptr;
        };
        CupsLibrary cups{};
        // The first name not found ends the chain, leaving later members null.
        const bool complete =
            resolve(cups.getNamedDest, "cupsGetNamedDest") &&
            resolve(cups.freeDests, "cupsFreeDests") && resolve(cups.getOption, "cupsGetOption") &&
            resolve(cups.copyDestInfo, "cupsCopyDestInfo") &&
            resolve(cups.freeDestInfo, "cupsFreeDestInfo") &&
            resolve(cups.findDestDefault, "cupsFindDestDefault") &&
            resolve(cups.getResolution, "ippGetResolution") && resolve(cups.server, "cupsServer") &&
            resolve(cups.port, "ippPort") && resolve(cups.encryption, "cupsEncryption") &&
            resolve(cups.connect, "httpConnect2") && resolve(cups.setTimeout, "httpSetTimeout") &&
            resolve(cups.close, "httpClose") && resolve(cups.newRequest, "ippNewRequest") &&
            resolve(cups.doRequest, "cupsDoRequest") && resolve(cups.deleteIpp, "ippDelete") &&
            resolve(cups.assembleUri, "httpAssembleURIf") && resolve(cups.user, "cupsUser") &&
            resolve(cups.addString, "ippAddString") &&
            resolve(cups.sendRequest, "cupsSendRequest") &&
            resolve(cups.writeRequestData, "cupsWriteRequestData") &&
            resolve(cups.getResponse, "cupsGetResponse") &&
            resolve(cups.lastError, "cupsLastError") &&
            resolve(cups.lastErrorString, "cupsLastErrorString");
        return complete ? std::optional(cups) : std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}
