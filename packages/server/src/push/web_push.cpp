#include "push/web_push.hpp"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <sodium.h>

#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vantle::server::push {
namespace {

constexpr std::size_t kPointBytes = 65; // 0x04 || X || Y
constexpr std::size_t kAuthBytes = 16;
constexpr std::size_t kSaltBytes = 16;
constexpr std::uint32_t kRecordSize = 4096;

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using PKeyCtx = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string("web push: ") + what);
}

const unsigned char* bytes_of(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

PKey new_p256_key() {
    PKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
    if (!key) {
        fail("cannot make a P-256 key");
    }
    return key;
}

std::string public_point(EVP_PKEY* key) {
    std::array<unsigned char, kPointBytes> out{};
    std::size_t length = 0;
    if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, out.data(), out.size(),
                                        &length) != 1 ||
        length != kPointBytes) {
        fail("cannot read a public key");
    }
    return {reinterpret_cast<const char*>(out.data()), length};
}

PKey key_from_point(std::string_view point) {
    const std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> build(OSSL_PARAM_BLD_new(),
                                                                                OSSL_PARAM_BLD_free);
    if (!build ||
        OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) != 1 ||
        OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()) !=
            1) {
        fail("cannot build a public key");
    }
    const std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(build.get()),
                                                                         OSSL_PARAM_free);
    const PKeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY* raw = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
        fail("the subscription's key is not a P-256 point");
    }
    PKey key(raw, EVP_PKEY_free);
    // fromdata takes the octets as given; the check refuses a point off the curve before any ECDH.
    const PKeyCtx check(EVP_PKEY_CTX_new(key.get(), nullptr), EVP_PKEY_CTX_free);
    if (!check || EVP_PKEY_public_check(check.get()) != 1) {
        fail("the subscription's key is not a P-256 point");
    }
    return key;
}

std::string ecdh(EVP_PKEY* own, EVP_PKEY* peer) {
    const PKeyCtx ctx(EVP_PKEY_CTX_new(own, nullptr), EVP_PKEY_CTX_free);
    std::size_t length = 0;
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer) != 1 ||
        EVP_PKEY_derive(ctx.get(), nullptr, &length) != 1) {
        fail("key agreement failed");
    }
    std::string secret(length, '\0');
    if (EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(secret.data()), &length) != 1) {
        fail("key agreement failed");
    }
    secret.resize(length);
    return secret;
}

std::string hmac_sha256(std::string_view key, std::string_view data) {
    std::array<unsigned char, 32> out{};
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), bytes_of(data), data.size(), out.data(),
             &length) == nullptr) {
        fail("HMAC failed");
    }
    return {reinterpret_cast<const char*>(out.data()), length};
}

// HKDF with one block of output (RFC 5869), which is all the coding ever asks for.
std::string hkdf(std::string_view salt, std::string_view ikm, std::string_view info, std::size_t length) {
    const std::string prk = hmac_sha256(salt, ikm);
    std::string block(info);
    block.push_back('\x01');
    return hmac_sha256(prk, block).substr(0, length);
}

std::string aes128gcm_seal(std::string_view key, std::string_view nonce, std::string_view plaintext) {
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                              EVP_CIPHER_CTX_free);
    std::string out(plaintext.size() + 16, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int n = 0;
    int tail = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) !=
            1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes_of(key), bytes_of(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), o, &n, bytes_of(plaintext), static_cast<int>(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), o + n, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, o + plaintext.size()) != 1) {
        fail("AES-GCM failed");
    }
    return out;
}

PKey private_key_from_pem(const std::string& pem) {
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    PKey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    if (!key) {
        fail("the stored VAPID key cannot be read");
    }
    return key;
}

// ES256 wants the signature as r || s, 32 bytes each; OpenSSL gives DER.
std::string es256_sign(EVP_PKEY* key, std::string_view data) {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::size_t length = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &length, bytes_of(data), data.size()) != 1) {
        fail("signing failed");
    }
    std::vector<unsigned char> der(length);
    if (EVP_DigestSign(ctx.get(), der.data(), &length, bytes_of(data), data.size()) != 1) {
        fail("signing failed");
    }
    const unsigned char* p = der.data();
    const std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(
        d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(length)), ECDSA_SIG_free);
    std::array<unsigned char, 64> raw{};
    if (!sig || BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), raw.data(), 32) != 32 ||
        BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), raw.data() + 32, 32) != 32) {
        fail("signing failed");
    }
    return {reinterpret_cast<const char*>(raw.data()), raw.size()};
}

} // namespace

std::string base64url(std::string_view bytes) {
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes_of(bytes), bytes.size(), variant);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

std::optional<std::string> base64url_decode(std::string_view text) {
    while (text.ends_with('=')) {
        text.remove_suffix(1);
    }
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &length, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

VapidKeys generate_vapid_keys() {
    const PKey key = new_p256_key();
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        fail("cannot write the VAPID key");
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return {std::string(data, static_cast<std::size_t>(length)), base64url(public_point(key.get()))};
}

std::string encrypt_payload(std::string_view plaintext, std::string_view ua_public,
                            std::string_view auth_secret) {
    if (ua_public.size() != kPointBytes || auth_secret.size() != kAuthBytes) {
        fail("a subscription key has the wrong length");
    }
    // One record carries everything: the payload, its delimiter and the tag must fit the record size.
    if (plaintext.size() + 1 + 16 > kRecordSize) {
        fail("the payload is too large");
    }
    const PKey peer = key_from_point(ua_public);
    const PKey own = new_p256_key(); // one-time, per message
    const std::string as_public = public_point(own.get());

    std::string key_info = "WebPush: info";
    key_info.push_back('\0');
    key_info.append(ua_public).append(as_public);
    const std::string ikm = hkdf(auth_secret, ecdh(own.get(), peer.get()), key_info, 32);

    std::array<unsigned char, kSaltBytes> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
        fail("no random bytes");
    }
    const std::string_view salt_text(reinterpret_cast<const char*>(salt.data()), salt.size());
    const std::string cek = hkdf(salt_text, ikm, std::string_view("Content-Encoding: aes128gcm\0", 28), 16);
    const std::string nonce = hkdf(salt_text, ikm, std::string_view("Content-Encoding: nonce\0", 24), 12);

    std::string record(plaintext);
    record.push_back('\x02'); // the last (and only) record
    std::string body(salt_text);
    for (int shift = 24; shift >= 0; shift -= 8) {
        body.push_back(static_cast<char>((kRecordSize >> shift) & 0xFF));
    }
    body.push_back(static_cast<char>(kPointBytes));
    body.append(as_public);
    body.append(aes128gcm_seal(cek, nonce, record));
    return body;
}

std::string vapid_authorization(const VapidKeys& keys, std::string_view audience, std::int64_t expires_at,
                                std::string_view subject) {
    const PKey key = private_key_from_pem(keys.private_pem);
    const std::string header = base64url(R"({"typ":"JWT","alg":"ES256"})");
    const nlohmann::ordered_json claims{
        {"aud", std::string(audience)}, {"exp", expires_at}, {"sub", std::string(subject)}};
    const std::string signing_input = header + "." + base64url(claims.dump());
    const std::string jwt = signing_input + "." + base64url(es256_sign(key.get(), signing_input));
    return "vapid t=" + jwt + ", k=" + keys.public_key;
}

bool is_p256_point(std::string_view point) {
    if (point.size() != kPointBytes || point[0] != '\x04') {
        return false;
    }
    try {
        key_from_point(point);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

std::optional<std::string> origin_of(std::string_view endpoint) {
    const auto scheme_end = endpoint.find("://");
    if (scheme_end == std::string_view::npos) {
        return std::nullopt;
    }
    const auto scheme = endpoint.substr(0, scheme_end);
    if (scheme != "https" && scheme != "http") {
        return std::nullopt;
    }
    const auto host_end = endpoint.find_first_of("/?#", scheme_end + 3);
    const auto origin = endpoint.substr(0, host_end);
    if (origin.size() == scheme_end + 3) {
        return std::nullopt;
    }
    return std::string(origin);
}

} // namespace vantle::server::push
