#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QString>

// The addresses the remote control can listen on, the likeliest first: the
// private address of the interface that carries the default route (where the
// phones usually are), then other private addresses, Wi-Fi before cable
// before virtual interfaces.
namespace NetworkChoice {

struct Address
{
    QHostAddress address;
    QString interfaceName;
    QString label; // "192.168.1.23 – WLAN wlp2s0 (Standardroute)"
    bool defaultRoute = false;
};

// What the choice needs to know of an interface.
struct Interface
{
    QString name;
    QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
    bool up = false;
    QList<QHostAddress> addresses;
};

// The interface of the default route with the lowest metric, from the
// kernel's routing table as /proc/net/route shows it; empty when there is
// none (a hotspot without internet has none).
QString defaultRouteInterface(const QByteArray &routeTable);

// 10/8, 172.16/12, 192.168/16.
bool isPrivate(const QHostAddress &address);

QList<Address> candidates(const QList<Interface> &interfaces, const QString &defaultInterface);

// The candidates of this machine now.
QList<Address> current();

} // namespace NetworkChoice
