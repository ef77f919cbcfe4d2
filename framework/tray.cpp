#include "tray.h"

#include "x11window.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QString>

namespace framework {

std::function<bool()> AskTrayIsStatusNotifierItem() {
    if (!IsX11())
        return [] { return true; };
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return [] { return false; };
    QDBusMessage owned = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    owned << watcher;
    return [watcher, bus, reply = QDBusPendingReply<bool>(bus.asyncCall(owned))]() mutable {
        reply.waitForFinished();
        if (!reply.isValid() || !reply.value())
            return false;
        // Read through introspection, as Qt reads it: a watcher that does not list the
        // property gets an XEmbed icon.
        const QDBusInterface host(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
        return host.isValid() && host.property("IsStatusNotifierHostRegistered").toBool();
    };
}

} // namespace framework
