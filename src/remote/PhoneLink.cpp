/*
 * Runs one connection's side of the protocol. hello opens it untagged. Then a pairing request
 * (offerPairing, which checks it through proveKey) or a resume moves the stage on from Greeted,
 * and admit finishes a waiting phone by deriving the session key. From the first proved request
 * on, stamped tags every outgoing message with mout, which switches from the K-derived key to the
 * phone-secret key once that secret exists. check lets a command run only when its tag, its rising
 * counter and its age all pass; the age comes from the send times kept in mtimes.
 */
#include "PhoneLink.h"

#include "RemoteCrypto.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Times older than a tap may be are of no use; a bound for a flood.
constexpr qsizetype maxKeptTimes = 4096;

QString text(const QByteArray &bytes)
{
    return QString::fromLatin1(RemoteCrypto::toBase64Url(bytes));
}
} // namespace

// Each link draws its own nonce, so every tag and key derived from it differs from one connection
// to the next.
PhoneLink::PhoneLink(const QByteArray &key)
    : mkey(key), mnonce(RemoteCrypto::randomBytes(RemoteProtocol::nonceBytes))
{}

QByteArray PhoneLink::hello(qint64 nowMs)
{
    // Sent before any key is shared, so mout is still empty and stamped returns the bare JSON.
    return stamped({{"t"_L1, u"hello"_s}, {"v"_L1, 1}, {"ns"_L1, text(mnonce)}}, nowMs);
}

bool PhoneLink::proveKey(const RemoteProtocol::Incoming &pair)
{
    if (mstage != Stage::Greeted || mofferMade ||
        !RemoteCrypto::sameTag(pair.tag, RemoteProtocol::pairTag(mkey, mnonce, pair.publicKey)))
        return false;
    // Set before the accept goes out, so that message is tagged with a key the phone can already
    // check with K alone.
    mout = RemoteProtocol::outKey(mkey, mnonce);
    return true;
}

std::optional<PhoneLink::Offer> PhoneLink::offerPairing(const RemoteProtocol::Incoming &pair,
                                                        qint64 nowMs)
{
    if (!proveKey(pair))
        return std::nullopt;
    const RemoteCrypto::KeyPair ours = RemoteCrypto::x25519KeyPair();
    const auto shared = RemoteCrypto::x25519(ours.secretKey, pair.publicKey);
    if (!shared)
        return std::nullopt;
    mofferMade = true;
    mphone.id = RemoteCrypto::toBase64Url(RemoteCrypto::randomBytes(RemoteProtocol::phoneIdBytes));
    mphone.secret =
        RemoteProtocol::phoneSecret(mkey, mnonce, pair.publicKey, ours.publicKey, *shared);
    mphone.code = RemoteProtocol::pairingCode(mphone.secret);
    mstage = Stage::AwaitingHost;
    const QByteArray tag = RemoteProtocol::acceptTag(mkey, mnonce, pair.publicKey, ours.publicKey);
    // Stamped while mout still derives from K: the phone needs B from this very message before it
    // can compute the phone's secret.
    Offer offer{mphone, stamped({{"t"_L1, u"accept"_s},
                                 {"pub"_L1, text(ours.publicKey)},
                                 {"id"_L1, QString::fromLatin1(mphone.id)},
                                 {"tag"_L1, text(tag)}},
                                nowMs)};
    // Both sides know the phone's secret now; it alone tags from here on.
    mout = RemoteProtocol::outKey(mphone.secret, mnonce);
    return offer;
}

QByteArray PhoneLink::admit(int number, qint64 nowMs)
{
    // A returning phone keeps the number that resume copied in with its stored record.
    if (!mreturning)
        mphone.number = number;
    msession = RemoteProtocol::sessionKey(mphone.secret, mnonce);
    mstage = Stage::Admitted;
    return welcome(nowMs);
}

bool PhoneLink::resume(const RemoteProtocol::Incoming &resume, const PairedPhone &phone,
                       bool askHost)
{
    if (mstage != Stage::Greeted || resume.phoneId != phone.id ||
        !RemoteCrypto::sameTag(resume.tag, RemoteProtocol::resumeTag(phone.secret, mnonce)))
        return false;
    mphone = phone;
    mreturning = true;
    mout = RemoteProtocol::outKey(phone.secret, mnonce);
    // With askHost no session key exists until admit, so any command before the host decides gets
    // WrongTag.
    if (askHost) {
        mstage = Stage::AwaitingHost;
        return true;
    }
    msession = RemoteProtocol::sessionKey(phone.secret, mnonce);
    mstage = Stage::Admitted;
    return true;
}

QByteArray PhoneLink::welcome(qint64 nowMs)
{
    return stamped({{"t"_L1, u"welcome"_s},
                    {"id"_L1, QString::fromLatin1(mphone.id)},
                    {"name"_L1, u"Telefon %1"_s.arg(mphone.number)}},
                   nowMs);
}

PhoneLink::Verdict PhoneLink::check(const RemoteProtocol::Incoming &command, qint64 nowMs)
{
    if (mstage != Stage::Admitted ||
        !RemoteCrypto::sameTag(
            command.tag, RemoteProtocol::commandTag(msession, command.counter, command.seen,
                                                    command.elapsed, command.name, command.row)))
        return Verdict::WrongTag;
    // The counter is recorded before the age test, so the counter of a stale command cannot be
    // used again either.
    if (command.counter <= mlastCounter)
        return Verdict::Replayed;
    mlastCounter = command.counter;
    // The tap came `elapsed` ms after message m reached the phone, and m
    // cannot have arrived before it went out: the tap is at least this old,
    // whatever went out since. A message no longer remembered is too old.
    const auto it = std::find_if(mtimes.cbegin(), mtimes.cend(), [&command](const auto &entry) {
        return entry.first == command.seen;
    });
    // Example: message 5 went out at 10000 ms and the phone reports elapsed 1500. At 14000 the age
    // is 2500 and the tap is accepted; at 16000 it is 4500, which is Stale.
    if (it == mtimes.cend() || nowMs - (it->second + command.elapsed) > staleMs)
        return Verdict::Stale;
    return Verdict::Accepted;
}

QByteArray PhoneLink::stamped(QJsonObject object, qint64 nowMs)
{
    ++msent;
    object.insert("m"_L1, double(msent));
    mtimes.append({msent, nowMs});
    // The entry just appended is never stale, and the cap always leaves at least one entry, so
    // first() is never reached on an empty list.
    while (mtimes.size() > maxKeptTimes || nowMs - mtimes.first().second > staleMs)
        mtimes.removeFirst();
    return RemoteProtocol::message(object, mout);
}
