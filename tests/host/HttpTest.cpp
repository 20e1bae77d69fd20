// How a failed transfer reads: each failure as what it is, in the words the transfer library and
// the TLS library of several versions give (some of which this machine's never gives: a server that
// closes during the handshake reads "SSL_ERROR_SYSCALL" here, "unexpected eof while reading" where
// the library sees the end of the stream).

#include "host/Http.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace http_test {

TEST(Http, EachFailureReadsAsWhatItIs) {
    const struct Case {
        const char* what;
        CURLcode code;
        bool connected;
        long status, osError, verify;
        const char* detail;
        int result;
    } cases[] = {
        // The exchange's time limit: a server that took the connection and said nothing, or a host
        // that never took it.
        {"the limit, connected", CURLE_OPERATION_TIMEDOUT, true, 0, 0, 0, "", kHttpTimedOut},
        {"the limit, no connection", CURLE_OPERATION_TIMEDOUT, false, 0, 0, 0, "", kHttpUnreachable},
        // A server that closes or restarts during the handshake, however the libraries say it.
        {"closed during the handshake", CURLE_SSL_CONNECT_ERROR, true, 0, 0, 0,
         "OpenSSL SSL_connect: SSL_ERROR_SYSCALL in connection to 127.0.0.1:8443 ", kHttpCut},
        {"an end of the stream during the handshake", CURLE_SSL_CONNECT_ERROR, true, 0, 0, 0,
         "OpenSSL SSL_connect: error:0A000126:SSL routines::unexpected eof while reading in connection to "
         "127.0.0.1:8443 ",
         kHttpCut},
        {"reset during the handshake", CURLE_SSL_CONNECT_ERROR, true, 0, ECONNRESET, 0,
         "OpenSSL SSL_connect: Connection reset by peer in connection to 127.0.0.1:8443 ", kHttpCut},
        // Bytes that are no TLS.
        {"no TLS", CURLE_SSL_CONNECT_ERROR, true, 0, 0, 0,
         "OpenSSL/3.0.19: error:0A00010B:SSL routines::wrong version number", kHttpGarbled},
        // Certificates: a chain not trusted, and a trusted one of another name.
        {"self-signed", CURLE_PEER_FAILED_VERIFICATION, true, 0, 0, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT,
         "SSL certificate problem: self-signed certificate", kHttpUntrusted},
        {"no issuer", CURLE_PEER_FAILED_VERIFICATION, true, 0, 0,
         X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY,
         "SSL certificate problem: unable to get local issuer certificate", kHttpUntrusted},
        {"the transfer's check of the name", CURLE_PEER_FAILED_VERIFICATION, true, 0, 0, 1,
         "SSL: no alternative certificate subject name matches target host name '127.0.0.1'", kHttpOtherName},
        {"the TLS library's check of the name", CURLE_PEER_FAILED_VERIFICATION, true, 0, 0,
         X509_V_ERR_HOSTNAME_MISMATCH, "SSL certificate problem: Hostname mismatch", kHttpOtherName},
        {"the TLS library's check of the address", CURLE_PEER_FAILED_VERIFICATION, true, 0, 0,
         X509_V_ERR_IP_ADDRESS_MISMATCH, "SSL certificate problem: IP address mismatch", kHttpOtherName},
        {"a trusted file that is none", CURLE_SSL_CACERT_BADFILE, false, 0, 0, 0,
         "error setting certificate file: /x", kHttpUntrusted},
        // The rest of the ways.
        {"nothing listens", CURLE_COULDNT_CONNECT, false, 0, ECONNREFUSED, 0, "", kHttpConnectionRefused},
        {"no route", CURLE_COULDNT_CONNECT, false, 0, EHOSTUNREACH, 0, "", kHttpUnreachable},
        {"no such name", CURLE_COULDNT_RESOLVE_HOST, false, 0, 0, 0, "", kHttpUnreachable},
        {"401", CURLE_HTTP_RETURNED_ERROR, true, 401, 0, 0, "", kHttpRefused},
        {"403", CURLE_HTTP_RETURNED_ERROR, true, 403, 0, 0, "", kHttpRefused},
        {"500", CURLE_HTTP_RETURNED_ERROR, true, 500, 0, 0, "", kHttpServerError},
        {"a length past the bound", CURLE_FILESIZE_EXCEEDED, true, 0, 0, 0, "", kHttpTooLarge},
        {"cut in the reply", CURLE_PARTIAL_FILE, true, 0, 0, 0, "", kHttpCut},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Host_HttpFailureOf(c.code, c.connected, c.status, c.osError, c.verify, c.detail), c.result)
            << c.what;
}

} // namespace http_test
