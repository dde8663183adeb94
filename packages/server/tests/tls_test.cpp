// HTTPS with --tls-cert/--tls-key: the real server on loopback with a throwaway self-signed certificate, read
// by libcurl the way any client would, verifying the certificate.

#include "test_support.hpp"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vantle::server::testing {
namespace {

// A certificate for 127.0.0.1 and its key, made with the openssl tool.
void make_certificate(const std::filesystem::path& cert, const std::filesystem::path& key) {
    // The alternative name matters because the client checks the address in the URL against it.
    // -nodes leaves the key without a passphrase, so neither openssl nor the server has to ask for
    // one.
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key.string() + "' -out '" + cert.string() + "' 2>/dev/null";
    // A failure here leaves only this function; the test that called it goes on.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// code tells whether the transfer itself worked, TLS checks included; status is the HTTP answer
// and stays 0 when none arrived.
struct CurlAnswer {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    // libcurl treats any other count than the one it passed in as a write error and aborts the
    // transfer.
    return size * count;
}

CurlAnswer curl_request(const std::string& url, const std::filesystem::path& ca,
                        const std::string& post_body = {}) {
    CurlAnswer answer;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The certificate is self-signed, so it serves as its own authority. Peer and host name checks
    // are on by default in libcurl and are left on, so a wrong certificate shows up in code.
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_slist* headers = nullptr;
    if (!post_body.empty()) {
        headers = curl_slist_append(headers, "Content-Type: application/json");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // This also turns the request into a POST. libcurl keeps the pointer without copying the
        // text, so post_body must live until the transfer is done, which the reference parameter
        // ensures here.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post_body.c_str());
    }
    answer.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    // The header list must outlive the transfer, so it is freed only now. Freeing a null list, as
    // after a GET, does nothing.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}

TEST(Tls, ServesHttpsWithTheGivenCertificate) {
    TempDir certs;
    const auto cert = certs.path() / "cert.pem";
    const auto key = certs.path() / "key.pem";
    make_certificate(cert, key);
    ServerProcess server(Backend::Sqlite, {"--tls-cert", cert.string(), "--tls-key", key.string()});
    const std::string base = "https://127.0.0.1:" + std::to_string(server.port());

    auto health = curl_request(base + "/healthz", cert);
    ASSERT_EQ(health.code, CURLE_OK) << curl_easy_strerror(health.code);
    EXPECT_EQ(health.status, 200) << health.body;

    // A request with a body, and the API's error shape, over the same encrypted path.
    auto refused =
        curl_request(base + "/v1/auth/login", cert, R"({"email":"nobody@example.com","password":"x"})");
    ASSERT_EQ(refused.code, CURLE_OK) << curl_easy_strerror(refused.code);
    // Any error status will do: the point is that the body went through and a JSON error came
    // back, not which refusal it was.
    EXPECT_GE(refused.status, 400);
    EXPECT_NE(refused.body.find("\"error\""), std::string::npos) << refused.body;

    // Plain HTTP to the HTTPS port gets no answer in the clear, and the server carries on.
    const std::string plain = raw_exchange(server.port(), "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n", 5000);
    // An empty answer passes as well as an alert or an error text; only a successful plain answer
    // fails. The HTTPS request after it shows that the failed handshake did not take the server
    // down.
    EXPECT_EQ(plain.find("200 OK"), std::string::npos) << plain;
    EXPECT_EQ(curl_request(base + "/healthz", cert).status, 200);
    EXPECT_EQ(server.stop(), 0) << server.log();
}

TEST(Tls, UnusableFilesStopTheStartWithTheReason) {
    TempDir certs;
    const auto cert = certs.path() / "cert.pem";
    const auto key = certs.path() / "key.pem";
    const auto other_cert = certs.path() / "other-cert.pem";
    const auto other_key = certs.path() / "other-key.pem";
    make_certificate(cert, key);
    // This pair is valid in itself, so the third case below fails only because its key does not
    // belong to the first certificate.
    make_certificate(other_cert, other_key);

    struct Case {
        std::filesystem::path cert;
        std::filesystem::path key;
        // Text that must occur in the start-up error. It is the name of the file at fault, so the
        // message has to say which of the two options is wrong.
        std::string reason;
    };
    const Case cases[] = {
        {certs.path() / "missing.pem", key, "missing.pem"},
        {cert, certs.path() / "missing-key.pem", "missing-key.pem"},
        {cert, other_key, "other-key.pem"}, // OpenSSL: "key values mismatch"
    };
    for (const auto& c : cases) {
        try {
            // The constructor is expected to throw, with the server's log in the message. If the
            // server does start, the failure is recorded, the destructor kills the process and the
            // remaining cases still run.
            ServerProcess server(Backend::Sqlite,
                                 {"--tls-cert", c.cert.string(), "--tls-key", c.key.string()});
            ADD_FAILURE() << "started with " << c.cert << " and " << c.key;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace vantle::server::testing
