// The remote control's building blocks without a network: the cryptography,
// the messages, one connection's checks, and the choice of the network.
#include "remote/NetworkChoice.h"
#include "remote/PhoneLink.h"
#include "remote/RemoteCrypto.h"
#include "remote/RemoteProtocol.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// Turns hex text into bytes. QByteArray::fromHex skips any character that is not a hex digit, so a
// mistyped vector gives shorter bytes rather than an error.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Encodes with the protocol's own URL-safe Base64, the form in which messages carry keys, tags and
// ids, so the malformed rows below differ from valid ones only in the field they name.
QString b64(const QByteArray &bytes)
{
    return QString::fromLatin1(RemoteCrypto::toBase64Url(bytes));
}

// A phone's side of a pairing on `link`, as the page computes it.
struct PhoneSide
{
    explicit PhoneSide(QByteArray withKey) : key(std::move(withKey)) {}

    // The pairing key that is also handed to PhoneLink; the two sides only agree when a test
    // passes the same bytes to both.
    QByteArray key;
    // Empty until a test copies the "ns" field of the program's greeting into it; every tag
    // depends on it, so it must be set before any request is built.
    QByteArray nonce;
    // A fresh X25519 pair for each PhoneSide; its public key goes out in the pair request, and the
    // program's answer tag covers it.
    RemoteCrypto::KeyPair pair = RemoteCrypto::x25519KeyPair();
    // Stays empty until accept succeeds; tests compare it with the program's own copy and derive
    // the session key from it.
    QByteArray secret;

    // Tags with the caller's `withKey` rather than the stored `key`, so a test can send a request
    // under another key while accept still checks the answer with the right one.
    RemoteProtocol::Incoming pairRequest(const QByteArray &withKey) const
    {
        RemoteProtocol::Incoming in;
        in.kind = RemoteProtocol::Incoming::Kind::Pair;
        in.publicKey = pair.publicKey;
        in.tag = RemoteProtocol::pairTag(withKey, nonce, pair.publicKey);
        return in;
    }
    // Takes the program's answer and computes the secret both now share.
    QString accept(const QJsonObject &answer)
    {
        // Both fields are decoded at their exact sizes, x25519Bytes for the public key and
        // tagBytes for the tag, as fromBase64Url refuses any other length.
        const QByteArray theirs = *RemoteCrypto::fromBase64Url(
            answer.value("pub"_L1).toString().toLatin1(), RemoteCrypto::x25519Bytes);
        const QByteArray tag = *RemoteCrypto::fromBase64Url(
            answer.value("tag"_L1).toString().toLatin1(), RemoteCrypto::tagBytes);
        // The answer is trusted only if its tag, over the pairing key, this connection's nonce and
        // both public keys, matches; otherwise an empty code comes back and `secret` keeps its old
        // value.
        if (tag != RemoteProtocol::acceptTag(key, nonce, pair.publicKey, theirs))
            return {};
        // The shared secret mixes the raw X25519 result with the key, the nonce and both public
        // keys, so it depends on this connection's nonce as well as on the key agreement.
        secret = RemoteProtocol::phoneSecret(key, nonce, pair.publicKey, theirs,
                                             *RemoteCrypto::x25519(pair.secretKey, theirs));
        // The four-digit code is derived from the secret alone, so the phone and the host show the
        // same code exactly when their secrets agree.
        return RemoteProtocol::pairingCode(secret);
    }
    // The tag covers the session key, counter, seen message number, elapsed milliseconds, step
    // name and row. Changing any field afterwards leaves a tag that no longer matches, which
    // variants 4 and 5 below rely on. By default the tap is 100 ms after the seen message.
    RemoteProtocol::Incoming command(const QString &name, int row, qint64 counter, qint64 seen,
                                     const QByteArray &session, qint64 elapsed = 100) const
    {
        RemoteProtocol::Incoming in;
        in.kind = RemoteProtocol::Incoming::Kind::Command;
        in.name = name;
        in.row = row;
        in.counter = counter;
        in.seen = seen;
        in.elapsed = elapsed;
        in.tag = RemoteProtocol::commandTag(session, counter, seen, elapsed, name, row);
        return in;
    }
};

// Parses the top-level envelope; text that is not a JSON object gives an empty object, because
// fromJson then returns a document whose object() is empty.
QJsonObject outer(const QByteArray &message)
{
    return QJsonDocument::fromJson(message).object();
}

// A message of the program, out of its envelope.
QJsonObject object(const QByteArray &message)
{
    // Messages after the greeting carry their body as JSON text in the "b" string, so that body is
    // parsed a second time. The greeting has no "b", and the envelope itself is the message.
    const QJsonObject envelope = outer(message);
    if (!envelope.contains("b"_L1))
        return envelope;
    return QJsonDocument::fromJson(envelope.value("b"_L1).toString().toUtf8()).object();
}
} // namespace

class TestRemoteProtocol : public QObject
{
    Q_OBJECT

private slots:
    void x25519AgreesWithTheStandardsVector()
    {
        // The test vector of RFC 7748, section 6.1.
        const QByteArray alice =
            hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
        const QByteArray bob =
            hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
        // Each private key must give the vector's public key before agreement is checked, so a
        // failure here separates the scalar base multiplication from the shared computation.
        QCOMPARE(RemoteCrypto::x25519PublicKey(alice),
                 hex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"));
        QCOMPARE(RemoteCrypto::x25519PublicKey(bob),
                 hex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f"));
        const QByteArray shared =
            hex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
        // Agreement has to come out the same in both directions, each side using its own private
        // key and the other's public key.
        QCOMPARE(RemoteCrypto::x25519(alice, RemoteCrypto::x25519PublicKey(bob)), shared);
        QCOMPARE(RemoteCrypto::x25519(bob, RemoteCrypto::x25519PublicKey(alice)), shared);
        // A key that gives the all-zero secret, and one of the wrong length.
        QVERIFY(!RemoteCrypto::x25519(alice, QByteArray(32, '\0')));
        // A point one byte short is refused by its length and yields an empty result, not a
        // computed one.
        QVERIFY(!RemoteCrypto::x25519(alice, QByteArray(31, '\1')));
    }

    void keysAreFreshEveryTime()
    {
        // Two draws of keyBytes: the size check pins keyBytes to 16, and the inequality catches a
        // source that repeats itself.
        const QByteArray a = RemoteCrypto::randomBytes(RemoteProtocol::keyBytes);
        const QByteArray b = RemoteCrypto::randomBytes(RemoteProtocol::keyBytes);
        QCOMPARE(a.size(), 16);
        QVERIFY(a != b);
    }

    void base64Url_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("valid");
        // Every 0xfb byte begins with the bits 111110, so three of them encode to the 6-bit values
        // 62, 63, 47 and 59. The first two are exactly where the URL alphabet differs from the
        // standard one, so this row fails if the wrong alphabet is used.
        QTest::newRow("16 bytes") << RemoteCrypto::toBase64Url(QByteArray(16, '\xfb')) << 16
                                  << true;
        // Fifteen bytes asked for as sixteen: a correct encoding of the wrong size is refused.
        QTest::newRow("wrong length")
            << RemoteCrypto::toBase64Url(QByteArray(15, 'a')) << 16 << false;
        // A trailing "=" is refused even though the characters before it would decode to the
        // asked-for three bytes.
        QTest::newRow("padding") << QByteArray("YWFh=") << 3 << false;
        // "+" and "/" belong only to the standard alphabet and are not accepted in the URL one.
        QTest::newRow("standard alphabet") << QByteArray("+/+/") << 3 << false;
        QTest::newRow("spaces") << QByteArray("YW Fh") << 3 << false;
        // Three characters carry 18 bits and two bytes use 16 of them. The last character's two
        // spare bits must be zero for the single canonical spelling, and here they are not.
        QTest::newRow("non-canonical last character") << QByteArray("YWF") << 2 << false;
    }
    void base64Url()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, length);
        QFETCH(bool, valid);
        // Only whether a value comes back is compared, not the decoded bytes.
        QCOMPARE(RemoteCrypto::fromBase64Url(text, length).has_value(), valid);
    }

    void malformedMessagesAreRefused_data()
    {
        // A 32-byte tag and a 32-byte public key of the right shape, so each row is refused for
        // its named reason alone.
        const QString tag = b64(QByteArray(32, 'x'));
        const QString pub = b64(QByteArray(32, 'p'));
        QTest::addColumn<QByteArray>("message");
        // Each row is serialized as compact JSON, the form a phone sends.
        const auto row = [](const char *name, const QJsonObject &o) {
            QTest::newRow(name) << QJsonDocument(o).toJson(QJsonDocument::Compact);
        };
        // Truncated JSON, and valid JSON whose top level is an array rather than an object.
        QTest::newRow("not JSON") << QByteArray("{\"t\":");
        QTest::newRow("an array") << QByteArray("[1,2]");
        row("no tag", {{"t"_L1, u"pair"_s}, {"pub"_L1, pub}});
        row("short tag", {{"t"_L1, u"pair"_s}, {"pub"_L1, pub}, {"tag"_L1, b64("abc")}});
        row("short public key", {{"t"_L1, u"pair"_s}, {"pub"_L1, b64("abc")}, {"tag"_L1, tag}});
        // Thirty bytes is far longer than an id made from 9 bytes, as in
        // aPhoneComesBackWithItsSecretOnly, and the message is refused for it.
        row("resume with a long id",
            {{"t"_L1, u"resume"_s}, {"id"_L1, b64(QByteArray(30, 'i'))}, {"tag"_L1, tag}});
        // Builds an otherwise well-formed command: "n" is the counter, "m" the seen message
        // number, "e" the age, which defaults to 0.
        const auto command = [&](QJsonValue n, QJsonValue m, const QString &name, QJsonValue r,
                                 QJsonValue e = 0) {
            return QJsonObject{{"t"_L1, u"cmd"_s}, {"n"_L1, n},   {"m"_L1, m},    {"e"_L1, e},
                               {"do"_L1, name},    {"row"_L1, r}, {"tag"_L1, tag}};
        };
        // With "e" removed, the message is refused; the age is required and not filled in with a
        // default.
        QJsonObject ageless = command(1, 1, u"next"_s, -1);
        ageless.remove("e"_L1);
        row("no age", ageless);
        row("a negative age", command(1, 1, u"next"_s, -1, -5));
        row("counter 0", command(0, 1, u"next"_s, -1));
        // The counter must be a whole JSON number of at least 1, neither 1.5 nor the string "1".
        row("counter not whole", command(1.5, 1, u"next"_s, -1));
        row("counter as text", command(u"1"_s, 1, u"next"_s, -1));
        // 1e300 is a whole value as a double but far beyond qint64, so it must be refused rather
        // than wrapped.
        row("counter too large", command(1e300, 1, u"next"_s, -1));
        row("unknown step", command(1, 1, u"format"_s, -1));
        // Rows are counted from zero, so row 5 would be a sixth answer and is out of range, as is
        // -1.
        row("answer 6", command(1, 1, u"answer"_s, 5));
        row("answer -1", command(1, 1, u"answer"_s, -1));
        // "intro" takes no row, so any row other than -1 is refused; "pick" is the reverse and
        // needs one.
        row("a row for a step without one", command(1, 1, u"intro"_s, 2));
        row("pick row -1", command(1, 1, u"pick"_s, -1));
        // "state" is a type the program itself sends, never one it takes from a phone.
        row("unknown type", {{"t"_L1, u"state"_s}, {"tag"_L1, tag}});
    }
    void malformedMessagesAreRefused()
    {
        QFETCH(QByteArray, message);
        // parse gives a falsy result for every row, whatever the reason.
        QVERIFY(!RemoteProtocol::parse(message));
    }

    void pairingAgreesOnSecretAndCode()
    {
        const QByteArray key = RemoteCrypto::randomBytes(RemoteProtocol::keyBytes);
        PhoneLink link(key);
        PhoneSide phone{key};
        // The phone learns this connection's nonce only from the "ns" field of the greeting.
        phone.nonce = *RemoteCrypto::fromBase64Url(
            object(link.hello(0)).value("ns"_L1).toString().toLatin1(), RemoteProtocol::nonceBytes);

        // A request made with another key never reaches the host.
        QVERIFY(!link.offerPairing(phone.pairRequest(RemoteCrypto::randomBytes(16)), 0));
        // After a refused request the link stays at Greeted, so a correct request can still follow
        // on the same connection.
        QCOMPARE(link.stage(), PhoneLink::Stage::Greeted);

        // With the right key the link answers and waits at AwaitingHost until the host decides.
        const auto offer = link.offerPairing(phone.pairRequest(key), 0);
        QVERIFY(offer);
        QCOMPARE(link.stage(), PhoneLink::Stage::AwaitingHost);
        const QString code = phone.accept(object(offer->message));
        // Exactly four decimal digits, matching the code the program shows the host.
        QVERIFY(QRegularExpression(u"^\\d{4}$"_s).match(code).hasMatch());
        QCOMPARE(code, offer->phone.code);
        QCOMPARE(phone.secret, offer->phone.secret);
        // One request per connection.
        QVERIFY(!link.offerPairing(phone.pairRequest(key), 0));

        // Admitting with number 1 yields a welcome named "Telefon 1" and moves the link to
        // Admitted.
        const QJsonObject welcome = object(link.admit(1, 0));
        QCOMPARE(welcome.value("name"_L1).toString(), u"Telefon 1"_s);
        QCOMPARE(link.stage(), PhoneLink::Stage::Admitted);
    }

    void commandsAreChecked_data()
    {
        // Each row picks a variant handled in the switch below and the verdict expected, as an
        // int.
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("verdict");
        const auto v = [](PhoneLink::Verdict verdict) { return int(verdict); };
        QTest::newRow("a fresh command") << 0 << v(PhoneLink::Verdict::Accepted);
        QTest::newRow("its counter again") << 1 << v(PhoneLink::Verdict::Replayed);
        QTest::newRow("a lower counter") << 2 << v(PhoneLink::Verdict::Replayed);
        QTest::newRow("tag of another connection") << 3 << v(PhoneLink::Verdict::WrongTag);
        QTest::newRow("tag over other words") << 4 << v(PhoneLink::Verdict::WrongTag);
        QTest::newRow("its age changed on the way") << 5 << v(PhoneLink::Verdict::WrongTag);
        QTest::newRow("seen a message never sent") << 6 << v(PhoneLink::Verdict::Stale);
        QTest::newRow("tapped 3 s before it arrives") << 7 << v(PhoneLink::Verdict::Accepted);
        QTest::newRow("tapped 4.5 s before, beats in between") << 8 << v(PhoneLink::Verdict::Stale);
        QTest::newRow("tapped 6 s before it arrives") << 9 << v(PhoneLink::Verdict::Stale);
        QTest::newRow("tapped long after the last message, arrives at once")
            << 10 << v(PhoneLink::Verdict::Accepted);
        QTest::newRow("seen a message long forgotten") << 11 << v(PhoneLink::Verdict::Stale);
    }
    void commandsAreChecked()
    {
        QFETCH(int, variant);
        QFETCH(int, verdict);
        const QByteArray key = RemoteCrypto::randomBytes(16);
        PhoneLink link(key);
        PhoneSide phone{key};
        phone.nonce = *RemoteCrypto::fromBase64Url(
            object(link.hello(0)).value("ns"_L1).toString().toLatin1(), 16);
        phone.accept(object(link.offerPairing(phone.pairRequest(key), 0)->message));
        link.admit(1, 0); // message 3, at 0
        const QByteArray session = RemoteProtocol::sessionKey(phone.secret, phone.nonce);
        // Counter 5 is accepted first, so variant 1 repeats it and variant 2 goes below it; both
        // count as replays.
        QCOMPARE(link.check(phone.command(u"next"_s, -1, 5, 3, session), 150),
                 PhoneLink::Verdict::Accepted);

        // Unless a row says otherwise: tapped 100 ms after message 3 arrived.
        qint64 now = 200;
        // The baseline is counter 6, seen message 3 and 100 ms elapsed. Message 3 went out at 0,
        // so the tap is at 100 and arrives at 200, 100 ms later, which is accepted.
        RemoteProtocol::Incoming command = phone.command(u"answer"_s, 0, 6, 3, session);
        switch (variant) {
        case 1:
            command = phone.command(u"answer"_s, 0, 5, 3, session);
            break;
        case 2:
            command = phone.command(u"answer"_s, 0, 4, 3, session);
            break;
        case 3:
            // The session key is built from another nonce, standing for a key from another
            // connection, so the tag cannot match here.
            command = phone.command(u"answer"_s, 0, 6, 3,
                                    RemoteProtocol::sessionKey(phone.secret, QByteArray(16, 'n')));
            break;
        case 4:
            // The name and row are changed after tagging; the tag still covers "answer" and row 0.
            command.name = u"withdraw"_s;
            command.row = -1;
            break;
        case 5:
            // The age becomes 5100 while the tag was made over 100.
            command.elapsed += 5000;
            break;
        case 6:
            // Message 9 was never sent on this link, so the claim cannot be checked and is
            // refused.
            command = phone.command(u"answer"_s, 0, 6, 9, session);
            break;
        case 7: // message 4 went out at 1000; the tap came right after it
            // Message 4 goes out at 1000 and the tap is 0 ms after it, so the tap is at 1000. It
            // arrives at 4000, after 3000 ms, which is still accepted.
            link.stamped({{"t"_L1, u"state"_s}}, 1000);
            command = phone.command(u"answer"_s, 0, 6, 4, session, 0);
            now = 4000;
            break;
        case 8: // however fresh the beats since, the tap is what counts
            // The command still says it saw message 3 plus 100 ms, so the tap was at 100 and
            // arrives at 4600, 4500 ms later. The newer beats do not help. With variant 7 the
            // cutoff lies between 3000 and 4500 ms.
            link.stamped({{"t"_L1, u"beat"_s}}, 2000);
            link.stamped({{"t"_L1, u"beat"_s}}, 4000);
            now = 4600;
            break;
        case 9:
            // The tap is at 100 and arrives at 6100, after 6000 ms.
            now = 6100;
            break;
        case 10: // nothing changed for 10 s, then a tap
            // Message 3 went out at 0, and the tap is 10000 ms later, at 10000. Arrival at 10050
            // is only 50 ms after the tap, so a long quiet period before the tap is no reason to
            // refuse.
            command = phone.command(u"answer"_s, 0, 6, 3, session, 10000);
            now = 10050;
            break;
        case 11: // many messages since: message 3 is long gone
            // One hundred beats at 100, 200 and so on up to 10000 follow message 3. The timing
            // matches variant 10 exactly, yet message 3 is no longer known to the link.
            for (int i = 1; i <= 100; ++i)
                link.stamped({{"t"_L1, u"beat"_s}}, 100 * i);
            command = phone.command(u"answer"_s, 0, 6, 3, session, 10000);
            now = 10050;
            break;
        default:
            break;
        }
        QCOMPARE(int(link.check(command, now)), verdict);
    }

    // Every message of the program after its greeting carries the tag of
    // the key it shares with the phone on this connection, and of no other.
    void theProgramsMessagesAreTagged()
    {
        const QByteArray key = RemoteCrypto::randomBytes(16);
        PhoneLink link(key);
        PhoneSide phone{key};
        // The greeting goes out before anything is shared.
        const QByteArray hello = link.hello(0);
        QVERIFY(!outer(hello).contains("b"_L1)); // nothing is shared yet
        phone.nonce =
            *RemoteCrypto::fromBase64Url(object(hello).value("ns"_L1).toString().toLatin1(), 16);
        // Recomputes the tag over the raw body text with the outgoing key derived from `secret`
        // and the nonce, and compares its URL-safe Base64 with the envelope's "tag". A missing
        // body counts as untagged.
        const auto bodyTaggedWith = [&](const QByteArray &message, const QByteArray &secret) {
            const QJsonObject envelope = outer(message);
            const QByteArray body = envelope.value("b"_L1).toString().toUtf8();
            return !body.isEmpty() && RemoteCrypto::toBase64Url(RemoteProtocol::messageTag(
                                          RemoteProtocol::outKey(secret, phone.nonce), body)) ==
                                          envelope.value("tag"_L1).toString().toLatin1();
        };
        const auto offer = link.offerPairing(phone.pairRequest(key), 0);
        QVERIFY(offer);
        // No shared secret exists yet when the answer to the pair request goes out, so that answer
        // is tagged with the pairing key from the page address.
        QVERIFY(bodyTaggedWith(offer->message, key));
        phone.accept(object(offer->message));
        QVERIFY(!phone.secret.isEmpty());
        const QByteArray welcome = link.admit(1, 0);
        const QByteArray state = link.stamped({{"t"_L1, u"state"_s}}, 10);
        // From the welcome on, only the shared secret verifies: neither the pairing key nor random
        // bytes of the secret's length do.
        for (const QByteArray &message : {welcome, state}) {
            QVERIFY(bodyTaggedWith(message, phone.secret));
            QVERIFY(!bodyTaggedWith(message, key));
            QVERIFY(!bodyTaggedWith(message, RemoteCrypto::randomBytes(32)));
        }
        // The numbers rise, so that an old message cannot come again.
        QVERIFY(object(state).value("m"_L1).toInteger() >
                object(welcome).value("m"_L1).toInteger());
    }

    void aPhoneComesBackWithItsSecretOnly()
    {
        const QByteArray key = RemoteCrypto::randomBytes(16);
        // Nine random bytes give a 12-character id. The secret is 32 bytes, the code "1234", the
        // number 1, and the address is left null.
        PairedPhone phone{RemoteCrypto::toBase64Url(RemoteCrypto::randomBytes(9)),
                          RemoteCrypto::randomBytes(32), u"1234"_s, 1, QHostAddress()};
        // Each pass uses a fresh PhoneLink with its own nonce. The wrong pass comes first and
        // shows that a failed resume leaves the link at Greeted.
        for (const bool right : {false, true}) {
            PhoneLink link(key);
            const QByteArray nonce = *RemoteCrypto::fromBase64Url(
                object(link.hello(0)).value("ns"_L1).toString().toLatin1(), 16);
            RemoteProtocol::Incoming resume;
            resume.kind = RemoteProtocol::Incoming::Kind::Resume;
            resume.phoneId = phone.id;
            // A tag from another connection (a watcher's replay) does not do.
            resume.tag =
                RemoteProtocol::resumeTag(phone.secret, right ? nonce : QByteArray(16, 'o'));
            QCOMPARE(link.resume(resume, phone), right);
            QCOMPARE(link.stage(), right ? PhoneLink::Stage::Admitted : PhoneLink::Stage::Greeted);
        }
    }

    void defaultRoute_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("interface");
        // Header row of the table format the parser reads; the rows below follow its tab-separated
        // columns.
        const QByteArray header =
            "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
        // Two Wi-Fi rows, of which only the one with destination 00000000 decides the answer.
        QTest::newRow("Wi-Fi")
            << header + "wlp2s0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                        "wlp2s0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
            << u"wlp2s0"_s;
        // Both rows have destination 00000000; metric 100 beats 600, so the lower metric wins.
        QTest::newRow("cable beats Wi-Fi by metric")
            << header + "wlp2s0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                        "enp3s0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
            << u"enp3s0"_s;
        // Its only row has flags 0000, and no interface comes back.
        QTest::newRow("a route that is down")
            << header + "tun0\t00000000\t00000000\t0000\t0\t0\t1\t00000000\t0\t0\t0\n"
            << QString();
        // No row has destination 00000000, so there is no default route even though the interface
        // has a route.
        QTest::newRow("a hotspot without internet")
            << header + "wlp2s0\t00002A0A\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
            << QString();
        // Text without the expected columns gives an empty name, not an error.
        QTest::newRow("nothing readable") << QByteArray("garbage") << QString();
    }
    void defaultRoute()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, interface);
        QCOMPARE(NetworkChoice::defaultRouteInterface(table), interface);
    }

    void addressesInTheOrderAHostWants()
    {
        using NetworkChoice::Interface;
        const auto ip = [](const char *text) { return QHostAddress(QString::fromLatin1(text)); };
        // Covers loopback, a virtual bridge, a wired interface with a link-local IPv6 address,
        // Wi-Fi with a 169.254 address, an unknown type, and a Wi-Fi interface that is down.
        const QList<Interface> interfaces = {
            {u"lo"_s, QNetworkInterface::Loopback, true, {ip("127.0.0.1")}},
            {u"docker0"_s, QNetworkInterface::Virtual, true, {ip("172.17.0.1")}},
            {u"enp3s0"_s, QNetworkInterface::Ethernet, true, {ip("10.0.0.5"), ip("fe80::1")}},
            {u"wlp2s0"_s, QNetworkInterface::Wifi, true, {ip("192.168.1.23"), ip("169.254.3.4")}},
            {u"wwan0"_s, QNetworkInterface::Unknown, true, {ip("100.70.1.2")}},
            {u"down0"_s, QNetworkInterface::Wifi, false, {ip("192.168.7.7")}}};
        QStringList order;
        for (const NetworkChoice::Address &a : NetworkChoice::candidates(interfaces, u"enp3s0"_s))
            order << a.address.toString();
        QCOMPARE(order,
                 (QStringList{u"10.0.0.5"_s, u"192.168.1.23"_s, u"172.17.0.1"_s, u"100.70.1.2"_s}));
        const auto first = NetworkChoice::candidates(interfaces, u"enp3s0"_s).first();
        QVERIFY(first.defaultRoute);
        // The label joins the address, the German kind of interface and its name, with
        // "(Standardroute)" only on the default-route address.
        QCOMPARE(first.label, u"10.0.0.5 – Kabel enp3s0 (Standardroute)"_s);
        // Without a default route (a hotspot), Wi-Fi comes first.
        QCOMPARE(NetworkChoice::candidates(interfaces, {}).first().address, ip("192.168.1.23"));
    }

    void theVendoredCryptographyIsTheNotedBuild()
    {
        // The page's library is served as committed; its hash is noted
        // beside it, with the packages it was built from.
        QFile served(u":/remote/vendor/noble.js"_s);
        // The file is read from the compiled-in resources, the same bytes the server serves.
        QVERIFY(served.open(QIODevice::ReadOnly));
        const QByteArray hash =
            QCryptographicHash::hash(served.readAll(), QCryptographicHash::Sha256).toHex();
        // The README is not a resource, so it is found through the source directory that the test
        // environment passes in.
        QFile readme(qEnvironmentVariable("REGIEMONITOR_TEST_SOURCE_DIR") +
                     u"/../resources/remote/vendor/README.md"_s);
        QVERIFY(readme.open(QIODevice::ReadOnly));
        // toHex yields lowercase, so the README entry must be lowercase to match. On failure the
        // computed hash is printed.
        QVERIFY2(readme.readAll().contains(QByteArray("`noble.js`: SHA-256 `" + hash + '`')),
                 hash.constData());
    }
};

QTEST_GUILESS_MAIN(TestRemoteProtocol)
#include "tst_remoteprotocol.moc"
