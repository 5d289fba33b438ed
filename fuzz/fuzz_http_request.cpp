// Bytes a peer sends to the sandbox server, fed in pieces as a socket delivers them: the request
// parser takes requests or fails the connection, within its size limits, and never reads outside
// what it was given.
#include "platform/http/HttpServer.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    korva::http::RequestParser parser;
    // The first byte picks the piece size, so requests split across reads are tried too.
    const size_t piece = 1 + data[0] % 64;
    for (size_t at = 1; at < size && !parser.failed(); at += piece) {
        parser.feed(
            QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(std::min(piece, size - at))));
        while (auto request = parser.take()) {
            request->path();
            request->header("Content-Length");
        }
    }
    return 0;
}
