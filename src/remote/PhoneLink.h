#pragma once

#include "RemoteProtocol.h"

#include <QByteArray>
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
    int number = 0; // "Telefon 1", "Telefon 2", … in the order they were let in
};

// One connection's side of the protocol (RemoteProtocol.h): who the phone is,
// and whether a command really comes from it, for the first time, and in
// time. Knows no sockets.
class PhoneLink
{
public:
    enum class Stage { Greeted, AwaitingHost, Admitted };
    enum class Verdict { Accepted, WrongTag, Replayed, Stale };

    // A command must have been sent while the phone could see the program's
    // messages, which come at least this often (a beat when nothing changes).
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
    // The host let the offered phone in.
    QByteArray admit(int number, qint64 nowMs);
    const PairedPhone &offeredPhone() const { return mphone; }
    // A phone let in before comes back; false for a wrong tag.
    bool resume(const RemoteProtocol::Incoming &resume, const PairedPhone &phone);
    QByteArray welcome(qint64 nowMs);

    // Whether an admitted phone's command may run.
    Verdict check(const RemoteProtocol::Incoming &command, qint64 nowMs);

    // Numbers a message to the phone and notes when it went out.
    QByteArray stamped(QJsonObject object, qint64 nowMs);

private:
    QByteArray mkey;
    QByteArray mnonce;
    Stage mstage = Stage::Greeted;
    bool mofferMade = false;
    PairedPhone mphone;
    QByteArray msession;
    qint64 mlastCounter = 0;
    qint64 msent = 0;                        // messages numbered so far
    QList<std::pair<qint64, qint64>> mtimes; // (number, time) of the latest ones
};
