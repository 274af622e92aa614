#pragma once

#include "RemoteProtocol.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A phone the host has let in (or is asked about): its id, the secret it
// shares with the program, and the code both screens showed.
struct PairedPhone
{
    QByteArray id; // base64url
    QByteArray secret;
    QString code;
    int number = 0;       // "Telefon 1", "Telefon 2", … in the order they were let in
    QHostAddress address; // where it was let in from
};

// One connection's side of the protocol (RemoteProtocol.h): who the phone is,
// and whether a command really comes from it, for the first time, and in
// time. Knows no sockets.
class PhoneLink
{
public:
    enum class Stage { Greeted, AwaitingHost, Admitted };
    enum class Verdict { Accepted, WrongTag, Replayed, Stale };

    // A tap older than this when it arrives is not carried out.
    static constexpr qint64 staleMs = 4000;

    explicit PhoneLink(const QByteArray &key);

    Stage stage() const { return mstage; }
    const QByteArray &phoneId() const { return mphone.id; }

    // The first message of every connection: the fresh number of this one.
    QByteArray hello(qint64 nowMs);

    // A pairing request whose tag proves the key: the phone that would be let
    // in, and the message with the program's half and the code. None for a
    // wrong tag or a second request on this connection.
    struct Offer
    {
        PairedPhone phone;
        QByteArray message;
    };
    std::optional<Offer> offerPairing(const RemoteProtocol::Incoming &pair, qint64 nowMs);
    // Whether a pairing request proves the key; from then on the program's
    // messages on this connection carry a tag the phone can check.
    bool proveKey(const RemoteProtocol::Incoming &pair);
    // The host let the offered or returning phone in; `number` is kept for
    // a phone that returns.
    QByteArray admit(int number, qint64 nowMs);
    const PairedPhone &offeredPhone() const { return mphone; }
    // A phone let in before comes back; false for a wrong tag. With
    // `askHost` it waits for the host like a new phone (it comes from
    // another address than it was let in from).
    bool resume(const RemoteProtocol::Incoming &resume, const PairedPhone &phone,
                bool askHost = false);
    bool isReturning() const { return mreturning; }
    QByteArray welcome(qint64 nowMs);

    // Whether an admitted phone's command may run.
    Verdict check(const RemoteProtocol::Incoming &command, qint64 nowMs);

    // Numbers a message to the phone, tags it once a key is shared, and
    // notes when it went out.
    QByteArray stamped(QJsonObject object, qint64 nowMs);
    bool tagsMessages() const { return !mout.isEmpty(); }

private:
    QByteArray mkey;
    QByteArray mnonce;
    Stage mstage = Stage::Greeted;
    bool mofferMade = false;
    bool mreturning = false;
    QByteArray mout; // the key of the tags on the program's messages
    PairedPhone mphone;
    QByteArray msession;
    qint64 mlastCounter = 0;
    qint64 msent = 0;                        // messages numbered so far
    QList<std::pair<qint64, qint64>> mtimes; // (number, time) of those a tap may refer to
};
