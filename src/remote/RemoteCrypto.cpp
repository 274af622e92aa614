/*
 * Wraps the primitives the protocol needs: random bytes from the system generator, HMAC-SHA-256
 * through Qt, and X25519 through OpenSSL's raw-key EVP interface, whose handles unique_ptr
 * deleters free. Base64url goes out unpadded and is parsed strictly, so one byte string has
 * exactly one accepted text. Failures come back as an empty array or an empty optional.
 */
#include "RemoteCrypto.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <memory>

namespace RemoteCrypto {

namespace {
struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree
{
    void operator()(EVP_PKEY_CTX *context) const { EVP_PKEY_CTX_free(context); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

const auto *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}
} // namespace

QByteArray randomBytes(int count)
{
    // QRandomGenerator::system() reads the kernel's random source.
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator *source = QRandomGenerator::system();
    // bounded(256) yields 0 to 255, one byte per draw.
    for (int i = 0; i < count; ++i)
        bytes[i] = char(source->bounded(256));
    return bytes;
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

bool sameTag(const QByteArray &a, const QByteArray &b)
{
    // Only the length may end the comparison early; the loop below visits every byte whatever the
    // contents.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

QByteArray toBase64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> fromBase64Url(const QByteArray &text, int length)
{
    // Only the unpadded URL alphabet passes, so '=' padding or any other character ends the parse.
    for (char c : text) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!allowed)
            return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        text, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                  QByteArray::AbortOnBase64DecodingErrors);
    // Re-encoding must give back the same text. This rejects, for example, a last character whose
    // unused low bits are set, so an id compared as text cannot have two spellings.
    if (!decoded || decoded.decoded.size() != length || toBase64Url(decoded.decoded) != text)
        return std::nullopt;
    return decoded.decoded;
}

QByteArray x25519PublicKey(const QByteArray &secretKey)
{
    const Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytesOf(secretKey),
                                                size_t(secretKey.size())));
    QByteArray publicKey(x25519Bytes, Qt::Uninitialized);
    size_t length = size_t(publicKey.size());
    // Any failure returns an empty array rather than a partial key.
    if (!key ||
        EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(publicKey.data()),
                                    &length) != 1 ||
        length != size_t(x25519Bytes))
        return {};
    return publicKey;
}

KeyPair x25519KeyPair()
{
    KeyPair pair;
    pair.secretKey = randomBytes(x25519Bytes);
    pair.publicKey = x25519PublicKey(pair.secretKey);
    return pair;
}

std::optional<QByteArray> x25519(const QByteArray &secretKey, const QByteArray &peerPublicKey)
{
    // Wrong lengths are refused before any OpenSSL object is made.
    if (secretKey.size() != x25519Bytes || peerPublicKey.size() != x25519Bytes)
        return std::nullopt;
    const Pkey ours(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytesOf(secretKey),
                                                 size_t(secretKey.size())));
    const Pkey theirs(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytesOf(peerPublicKey),
                                                  size_t(peerPublicKey.size())));
    if (!ours || !theirs)
        return std::nullopt;
    const PkeyCtx context(EVP_PKEY_CTX_new(ours.get(), nullptr));
    QByteArray shared(x25519Bytes, Qt::Uninitialized);
    size_t length = size_t(shared.size());
    // OpenSSL refuses a peer key that gives the all-zero secret.
    if (!context || EVP_PKEY_derive_init(context.get()) != 1 ||
        EVP_PKEY_derive_set_peer(context.get(), theirs.get()) != 1 ||
        EVP_PKEY_derive(context.get(), reinterpret_cast<unsigned char *>(shared.data()), &length) !=
            1 ||
        length != size_t(x25519Bytes))
        return std::nullopt;
    // Checked here as well, so an all-zero result is refused whatever the library returned.
    if (shared.count('\0') == shared.size())
        return std::nullopt;
    return shared;
}

} // namespace RemoteCrypto
