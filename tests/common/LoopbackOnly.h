#pragma once

#include "remote/NetworkChoice.h"

#include <QHostAddress>
#include <QList>

// The remote control's one network in tests: loopback, so that nothing a
// test starts listens beyond this machine.
inline QList<NetworkChoice::Address> loopbackOnly()
{
    NetworkChoice::Address loopback;
    loopback.address = QHostAddress::LocalHost;
    loopback.interfaceName = QStringLiteral("lo");
    loopback.label = QStringLiteral("127.0.0.1 – nur dieser Rechner");
    return {loopback};
}
