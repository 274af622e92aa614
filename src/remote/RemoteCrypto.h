#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The few cryptographic building blocks of the remote control, all from
// well-known implementations: the system's secure random source, HMAC-SHA-256
// (Qt), and X25519 (OpenSSL). The phone page uses the same primitives.
namespace RemoteCrypto {

inline constexpr int tagBytes = 32; // HMAC-SHA-256
inline constexpr int x25519Bytes = 32;

// `count` bytes from the operating system's secure random source.
QByteArray randomBytes(int count);

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);

// Compares two tags in time that does not depend on where they differ.
bool sameTag(const QByteArray &a, const QByteArray &b);

// Base64 for addresses and messages: URL alphabet, no padding.
QByteArray toBase64Url(const QByteArray &bytes);
// The bytes of `text`, or none when it is not such text or not `length`
// bytes long.
std::optional<QByteArray> fromBase64Url(const QByteArray &text, int length);

struct KeyPair
{
    QByteArray secretKey;
    QByteArray publicKey;
};
// A fresh X25519 key pair.
KeyPair x25519KeyPair();
// The shared secret of our secret key and the peer's public key; none for a
// public key of the wrong length or one that gives the all-zero secret.
std::optional<QByteArray> x25519(const QByteArray &secretKey, const QByteArray &peerPublicKey);
// The public key of a secret key (for tests with fixed keys).
QByteArray x25519PublicKey(const QByteArray &secretKey);

} // namespace RemoteCrypto
