// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The bevelled panels of every window, pixel by pixel at the normal scale: each side of each
// ring in its colour, the bottom and right sides taking the corners they share. The style's
// deferred icons, drawn as the style draws its own.
#include "framework/classiclook.h"
#include "framework/deferredicons.h"

#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <memory>

using Bevel = framework::BevelPanel::Bevel;
Q_DECLARE_METATYPE(Bevel)

class ClassicLookTest : public QObject {
    Q_OBJECT

private slots:
    // K: the border line; L, D: the light and dark sides; ".": the panel's own colour.
    void bevelsAreDrawnRingByRing_data() {
        QTest::addColumn<Bevel>("outer");
        QTest::addColumn<Bevel>("inner");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("border");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("lowered (the dialogs' panels)")
            << Bevel::Lowered << Bevel::None << 1 << false
            << QStringList{"DDDDDL", "D....L", "D....L", "D....L", "LLLLLL"};
        QTest::newRow("etched (the dialogs' outer panels)")
            << Bevel::Lowered << Bevel::Raised << 1 << false
            << QStringList{"DDDDDDDL", "DLLLLLDL", "DL....DL", "DL....DL", "DDDDDDDL", "LLLLLLLL"};
        QTest::newRow("wide raised around wide lowered (the board's frame)")
            << Bevel::Raised << Bevel::Lowered << 2 << false
            << QStringList{"LLLLLLLLLD", "LLLLLLLLDD", "LLDDDDDLDD", "LLDDDDLLDD", "LLDD..LLDD",
                           "LLDLLLLLDD", "LLLLLLLLDD", "LDDDDDDDDD", "DDDDDDDDDD"};
        QTest::newRow("border and a wide raised bevel (the board's wide frame)")
            << Bevel::Raised << Bevel::None << 2 << true
            << QStringList{"KKKKKKKK", "KLLLLLDK", "KLLLLDDK", "KLL..DDK",
                           "KLDDDDDK", "KDDDDDDK", "KKKKKKKK"};
        QTest::newRow("border and a lowered inner bevel (the clock's panel)")
            << Bevel::None << Bevel::Lowered << 1 << true
            << QStringList{"KKKKKK", "KDDDLK", "KD..LK", "KLLLLK", "KKKKKK"};
    }
    void bevelsAreDrawnRingByRing() {
        QFETCH(Bevel, outer);
        QFETCH(Bevel, inner);
        QFETCH(int, width);
        QFETCH(bool, border);
        QFETCH(QStringList, expected);
        const QColor colour = framework::kDesktop;
        framework::BevelPanel panel(nullptr, colour, outer, inner, width, border);
        panel.resize(static_cast<int>(expected[0].size()), static_cast<int>(expected.size()));
        const QImage picture = panel.grab().toImage();
        QCOMPARE(picture.size(), panel.size());

        const auto letter = [&](QRgb pixel) {
            if (pixel == QColor(Qt::black).rgb())
                return u'K';
            if (pixel == framework::kHighlight.rgb())
                return u'L';
            if (pixel == framework::kShadow.rgb())
                return u'D';
            return pixel == colour.rgb() ? u'.' : u'?';
        };
        QStringList seen;
        for (int y = 0; y < picture.height(); ++y) {
            QString row;
            for (int x = 0; x < picture.width(); ++x)
                row += letter(picture.pixel(x, y));
            seen << row;
        }
        QCOMPARE(seen, expected);
    }

    // A bar too narrow for its items shows its extension arrow: under the deferred style the
    // same picture as under the style it wraps, made when first drawn.
    void aMenuBarsArrowLooksAsItsStyleDrawsIt() {
        const auto narrowBar = [] {
            auto bar = std::make_unique<QMenuBar>();
            for (const char* title : {"Menu", "Skins", "A propos...", "Encore", "Toujours"})
                bar->addMenu(QString::fromLatin1(title));
            bar->resize(70, 22);
            bar->show();
            return bar;
        };
        const auto arrow = [](QMenuBar& bar) {
            auto* button = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
            QVERIFY2(button, "the bar has no extension button");
            QTRY_VERIFY(button->isVisible());
            QVERIFY(!button->icon().isNull());
            QCOMPARE(button->icon().pixmap(16, 16).toImage(),
                     QApplication::style()
                         ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                         .pixmap(16, 16)
                         .toImage());
        };
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        const auto plain = narrowBar();
        arrow(*plain);
        const QImage plainPicture = plain->grab().toImage();

        framework::DeferStandardIcons();
        QVERIFY(dynamic_cast<framework::DeferredIconsStyle*>(QApplication::style()));
        const auto deferred = narrowBar();
        arrow(*deferred);
        QCOMPARE(deferred->grab().toImage(), plainPicture);
    }
};

QTEST_MAIN(ClassicLookTest)
#include "classiclook_test.moc"
