/*
 * Lists this machine's usable IPv4 addresses with readable labels, best first. current() gathers
 * the interfaces from QNetworkInterface and reads the kernel route table to learn which interface
 * carries the default route. It then hands both to candidates(), which filters and ranks the
 * addresses. defaultRouteInterface and candidates work on data passed in, apart from the live
 * system.
 */
#include "NetworkChoice.h"

#include <QFile>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace NetworkChoice {

QString defaultRouteInterface(const QByteArray &routeTable)
{
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    constexpr uint routeUp = 0x1;
    QString best;
    qint64 bestMetric = -1;
    const QList<QByteArray> lines = routeTable.split('\n');
    // The first line is the column header, so reading starts at the second.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> columns = lines.at(i).simplified().split(' ');
        if (columns.size() < 8)
            continue;
        bool flagsOk = false;
        bool metricOk = false;
        // Flags are hexadecimal: "0003" gives 3, whose 0x1 bit marks the route as up.
        const uint flags = columns.at(3).toUInt(&flagsOk, 16);
        const qint64 metric = columns.at(6).toLongLong(&metricOk);
        // Only an up route with destination and mask all zero, meaning a default route, counts. A
        // row whose flags or metric do not parse is skipped.
        if (columns.at(1) != "00000000" || columns.at(7) != "00000000" || !flagsOk || !metricOk ||
            !(flags & routeUp))
            continue;
        // The lowest metric wins and ties keep the earlier row. For example, eth0 with metric 100
        // and wlan0 with 600 give eth0.
        if (bestMetric < 0 || metric < bestMetric) {
            best = QString::fromLocal8Bit(columns.at(0));
            bestMetric = metric;
        }
    }
    // Empty when no default route is found or the table is empty.
    return best;
}

bool isPrivate(const QHostAddress &address)
{
    return address.isInSubnet(QHostAddress(u"10.0.0.0"_s), 8) ||
           address.isInSubnet(QHostAddress(u"172.16.0.0"_s), 12) ||
           address.isInSubnet(QHostAddress(u"192.168.0.0"_s), 16);
}

namespace {
QString kindName(QNetworkInterface::InterfaceType type)
{
    switch (type) {
    case QNetworkInterface::Wifi:
        return u"WLAN"_s;
    case QNetworkInterface::Ethernet:
        return u"Kabel"_s;
    case QNetworkInterface::Virtual:
        return u"virtuell"_s;
    default:
        return u"Netz"_s;
    }
}

int kindRank(QNetworkInterface::InterfaceType type)
{
    // A lower rank is preferred: Wi-Fi first, then cable, then other kinds, with virtual last.
    switch (type) {
    case QNetworkInterface::Wifi:
        return 0;
    case QNetworkInterface::Ethernet:
        return 1;
    case QNetworkInterface::Virtual:
        return 3;
    default:
        return 2;
    }
}
} // namespace

QList<Address> candidates(const QList<Interface> &interfaces, const QString &defaultInterface)
{
    struct Ranked
    {
        Address address;
        int rank;
    };
    QList<Ranked> ranked;
    for (const Interface &interface : interfaces) {
        // Interfaces that are not both up and running, and loopback ones, give no candidates.
        if (!interface.up || interface.type == QNetworkInterface::Loopback)
            continue;
        for (const QHostAddress &address : interface.addresses) {
            if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() ||
                address.isLinkLocal())
                continue;
            const bool onDefault = interface.name == defaultInterface;
            const bool privateAddress = isPrivate(address);
            Address a;
            a.address = address;
            a.interfaceName = interface.name;
            a.defaultRoute = onDefault;
            a.label = address.toString() + u" – "_s + kindName(interface.type) + u' ' +
                      interface.name + (onDefault ? u" (Standardroute)"_s : QString());
            // The default route's private address first; public addresses last.
            const int rank =
                (privateAddress ? 0 : 100) + (onDefault ? 0 : 10) + kindRank(interface.type);
            // For example, a private Wi-Fi address on the default route ranks 0+0+0=0, and a
            // private cable address elsewhere ranks 0+10+1=11. A public one ranks at least 100, so
            // privacy outweighs the route and the route outweighs the kind.
            ranked.append({a, rank});
        }
    }
    // A stable sort keeps the interface and address order among equal ranks.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked &a, const Ranked &b) { return a.rank < b.rank; });
    QList<Address> result;
    for (const Ranked &r : ranked)
        result.append(r.address);
    return result;
}

QList<Address> current()
{
    QList<Interface> interfaces;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &network : all) {
        Interface interface;
        interface.name = network.name();
        interface.type = network.type();
        // Both IsUp and IsRunning must be set for the interface to count as up.
        interface.up =
            network.flags().testFlags(QNetworkInterface::IsUp | QNetworkInterface::IsRunning);
        for (const QNetworkAddressEntry &entry : network.addressEntries())
            interface.addresses.append(entry.ip());
        interfaces.append(interface);
    }
    QFile routes(u"/proc/net/route"_s);
    // This file is Linux-specific. Where it cannot be opened the table is empty, no interface is
    // marked as the default route, and ranking rests on privacy and kind alone. At most 64 KiB is
    // read.
    const QByteArray table =
        routes.open(QIODevice::ReadOnly) ? routes.read(64 * 1024) : QByteArray();
    return candidates(interfaces, defaultRouteInterface(table));
}

} // namespace NetworkChoice
