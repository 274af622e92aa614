#pragma once

#include "RemoteRound.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The messages between the program and a phone, and the texts their tags are
// computed over. Every field that enters a tag is base64url or a decimal
// number, and fields are joined by line breaks, so that no two different
// messages share a text. The phone page computes the same (phone.js).
//
// Pairing (the key K comes from the QR code, never over the network):
//   program → phone  hello   ns (fresh per connection)
//   phone → program  pair    A (the phone's X25519 public key), HMAC(K, "pair" ns A)
//   program → phone  accept  B (the program's X25519 public key), id,
//                            HMAC(K, "accept" ns A B)
//   both: Z = X25519 shared secret, the phone's secret P = HMAC(K, "phone" ns A B Z),
//         the code shown on both screens = HMAC(P, "code") as four digits
//   the host lets the phone in → program → phone  welcome
// Coming back (reconnect, reload): hello ns → resume id, HMAC(P, "resume" ns) → welcome.
// Each connection's commands: S = HMAC(P, "session" ns); a command carries its
// counter n (rising), the number m of the last program message the phone had
// seen, the milliseconds e between that message's arrival and the tap, and
// HMAC(S, "cmd" n m e step row).
// The program's messages after hello travel as {"b": the message's JSON text,
// "tag": HMAC(O, "msg" b)}, O = HMAC(K, "out" ns) once a pairing request has
// proved the key, HMAC(P, "out" ns) once the phone's secret is known; each
// message's number m rises, so that none can be played again.
namespace RemoteProtocol {

inline constexpr int keyBytes = 16;                     // the key in the QR code: 128 bits
inline constexpr int nonceBytes = 16;                   // ns
inline constexpr int phoneIdBytes = 9;                  // 12 characters in base64url
inline constexpr qint64 maxCounter = (qint64(1) << 53); // what a page's number holds exactly

QByteArray pairTag(const QByteArray &key, const QByteArray &nonce, const QByteArray &phonePublic);
QByteArray acceptTag(const QByteArray &key, const QByteArray &nonce, const QByteArray &phonePublic,
                     const QByteArray &programPublic);
QByteArray phoneSecret(const QByteArray &key, const QByteArray &nonce,
                       const QByteArray &phonePublic, const QByteArray &programPublic,
                       const QByteArray &sharedSecret);
// The four digits both screens show while the host decides.
QString pairingCode(const QByteArray &phoneSecret);
QByteArray resumeTag(const QByteArray &phoneSecret, const QByteArray &nonce);
QByteArray sessionKey(const QByteArray &phoneSecret, const QByteArray &nonce);
QByteArray commandTag(const QByteArray &sessionKey, qint64 counter, qint64 seen, qint64 elapsed,
                      const QString &name, int row);
// The key that tags the program's messages on one connection.
QByteArray outKey(const QByteArray &secret, const QByteArray &nonce);
QByteArray messageTag(const QByteArray &outKey, const QByteArray &body);

// The names of the steps in messages.
QString commandName(const RemoteCommand &command);
std::optional<RemoteCommand> commandNamed(const QString &name, int row);

// A received message, its shape checked; none for anything else.
struct Incoming
{
    enum class Kind { Pair, Resume, Command };
    Kind kind = Kind::Command;
    QByteArray publicKey; // Pair
    QByteArray phoneId;   // Resume (base64url text)
    QByteArray tag;
    qint64 counter = 0; // Command
    qint64 seen = 0;
    qint64 elapsed = 0; // ms from the arrival of message `seen` to the tap
    QString name;
    int row = -1;
};
std::optional<Incoming> parse(const QByteArray &text);

// The program's messages: tagged with `outKey`, or plain (only hello).
QByteArray message(const QJsonObject &object, const QByteArray &outKey = {});
QJsonObject stateObject(const RoundView &view);

} // namespace RemoteProtocol
