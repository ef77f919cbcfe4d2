// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tray.h"

#include "x11window.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include <mutex>
#include <utility>

// Exported by QtDBus (Qt 6.4 to 6.8 alike) though declared only in its private headers: every
// method call that comes in goes through the hooks first, on the main thread, then on to its
// object. A libdbus filter would see none: Qt's own filter, first on the connection, takes them.
// NOLINTNEXTLINE(readability-redundant-declaration)
void qDBusAddSpyHook(void (*hook)(const QDBusMessage&));

namespace desktop {

namespace {

std::mutex contextMenuMutex;
std::optional<QPoint> contextMenuAt;

void SpyContextMenu(const QDBusMessage& call) {
    if (call.member() != QLatin1String("ContextMenu") ||
        call.interface() != QLatin1String("org.kde.StatusNotifierItem") ||
        call.signature() != QLatin1String("ii"))
        return;
    const QVariantList arguments = call.arguments();
    const std::lock_guard lock(contextMenuMutex);
    contextMenuAt = QPoint(arguments.at(0).toInt(), arguments.at(1).toInt());
}

} // namespace

std::function<bool()> AskTrayIsStatusNotifierItem() {
    if (!IsX11())
        return [] { return true; };
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return [] { return false; };
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    const QString path = QStringLiteral("/StatusNotifierWatcher");
    const char* const property = "IsStatusNotifierHostRegistered";
    QDBusMessage owned = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    owned << watcher;
    // Sent whether or not a watcher runs: where none does, the bus answers with an error, and
    // starts none.
    QDBusMessage host = QDBusMessage::createMethodCall(
        watcher, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    host << watcher << QString::fromLatin1(property);
    host.setAutoStartService(false);
    return [=, ownedReply = QDBusPendingReply<bool>(bus.asyncCall(owned)),
            hostReply = QDBusPendingReply<QDBusVariant>(bus.asyncCall(host))]() mutable {
        ownedReply.waitForFinished();
        if (!ownedReply.isValid() || !ownedReply.value())
            return false;
        // Qt reads the property through introspection: a watcher that does not list it gets an
        // XEmbed icon. Asked after the icon is made, this reuses Qt's own introspection.
        const QDBusInterface listed(watcher, path, watcher, bus);
        if (!listed.isValid() || listed.metaObject()->indexOfProperty(property) < 0)
            return false;
        hostReply.waitForFinished();
        return hostReply.isValid() && hostReply.value().variant().toBool();
    };
}

void WatchTrayContextMenu() {
    static std::once_flag once;
    std::call_once(once, [] { qDBusAddSpyHook(SpyContextMenu); });
}

std::optional<QPoint> TakeTrayContextMenuPosition() {
    std::optional<QPoint> at;
    {
        const std::lock_guard lock(contextMenuMutex);
        at = std::exchange(contextMenuAt, std::nullopt);
    }
    if (!at || at->isNull() || !QGuiApplication::screenAt(*at))
        return std::nullopt;
    return at;
}

} // namespace desktop
