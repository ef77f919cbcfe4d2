// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's dialogs offscreen: their frame (a close box only, a fixed size, room for the
// title), their modality (they block their own window and no other), and the termination
// signals, which end the program's loop even while a dialog runs.
#include "support/dialogs.h"

#include "framework/dialogs.h"
#include "framework/fontdialog.h"
#include "framework/termination.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void framesHaveACloseBoxOnlyAFixedSizeAndRoomForTheTitle_data() {
        QTest::addColumn<std::function<QDialog*(QWidget*)>>("make");
        using Make = std::function<QDialog*(QWidget*)>;
        QTest::newRow("input dialog with a title wider than its fields")
            << Make([](QWidget* parent) {
                   auto* prompt = new QInputDialog(parent);
                   prompt->setWindowTitle("Personalisation");
                   prompt->setLabelText("Nombre de bombes");
                   return prompt;
               });
        QTest::newRow("message box") << Make([](QWidget* parent) {
            return new QMessageBox(QMessageBox::Warning, "Avertissement",
                                   "Voulez-vous vraiment effacer les scores",
                                   QMessageBox::Yes | QMessageBox::No, parent);
        });
        QTest::newRow("font dialog") << Make([](QWidget* parent) {
            return new framework::FontDialog(QFont("Sans Serif", 8), Qt::black, parent);
        });
        QTest::newRow("a tool window stays one") << Make([](QWidget* parent) {
            auto* tool = new QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint);
            tool->setWindowTitle("Kestrimo  Hall Of Fame");
            tool->setFixedSize(320, 431);
            return tool;
        });
    }
    void framesHaveACloseBoxOnlyAFixedSizeAndRoomForTheTitle() {
        QFETCH(std::function<QDialog*(QWidget*)>, make);
        QWidget owner;
        std::unique_ptr<QDialog> dialog(make(&owner));
        const Qt::WindowType type = dialog->windowType();
        const bool onTop = dialog->windowFlags() & Qt::WindowStaysOnTopHint;
        const bool wasFixed = dialog->minimumSize() == dialog->maximumSize();
        const QSize before = dialog->size();

        framework::SetDialogFrame(*dialog);
        const Qt::WindowFlags flags = dialog->windowFlags();
        QCOMPARE(dialog->windowType(), type == Qt::Tool ? Qt::Tool : Qt::Dialog);
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowContextHelpButtonHint)));
        QCOMPARE(bool(flags & Qt::WindowStaysOnTopHint), onTop);

        // Shown, as the window manager sees it: the size is fixed and stays fixed.
        AnswerNextDialog<QDialog>([&](QDialog* shown) {
            QCOMPARE(shown->minimumSize(), shown->maximumSize());
            if (wasFixed)
                QCOMPARE(shown->size(), before);
            else
                QVERIFY(shown->width() >= framework::TitleBarWidth(shown->windowTitle()));
            shown->reject();
        });
        framework::ExecModal(*dialog);
    }

    // An application-modal dialog takes the input of every window of the program; ours leave
    // alone every window but their own, the tray icon's among them.
    void aDialogBlocksItsOwnWindowAndNoOther() {
        QPushButton owner("owner"), other("tray icon's window");
        for (QPushButton* window : {&owner, &other}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
        QSignalSpy ownerClicks(&owner, &QPushButton::clicked),
            otherClicks(&other, &QPushButton::clicked);
        QMessageBox box(QMessageBox::Information, "Kestrimo", "texte", QMessageBox::Ok, &owner);
        AnswerNextDialog<QMessageBox>([&](QMessageBox* shown) {
            // Through the window system, where the modal block applies.
            for (QPushButton* window : {&owner, &other})
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                                  window->rect().center());
            shown->accept();
        });
        framework::ExecModal(box);
        QCOMPARE(ownerClicks.count(), 0);
        QCOMPARE(otherClicks.count(), 1);
    }

    // The font dialog's colour list, under the effects' boxes: the sixteen basic colours in the
    // classic order, each with its swatch; it opens on its colour, kept exact where that is none
    // of the sixteen, and the sample shows the colour the list shows.
    void fontDialogOffersTheBasicColoursAndKeepsItsOwn() {
        const std::pair<QRgb, QString> basic[] = {
            {0x000000, "Noir"},     {0x800000, "Bordeaux"},    {0x008000, "Vert"},
            {0x808000, "Olive"},    {0x000080, "Bleu marine"}, {0x800080, "Violet"},
            {0x008080, "Sarcelle"}, {0x808080, "Gris"},        {0xC0C0C0, "Argent"},
            {0xFF0000, "Rouge"},    {0x00FF00, "Citron vert"}, {0xFFFF00, "Jaune"},
            {0x0000FF, "Bleu"},     {0xFF00FF, "Fuchsia"},     {0x00FFFF, "Aqua"},
            {0xFFFFFF, "Blanc"}};
        struct {
            QColor start;
            int items;
            QString shown;
        } const cases[] = {{QColor(0x008080), 16, "Sarcelle"},
                           {QColor(0x1E2E3E), 17, "#1E2E3E"},
                           {QColor(0xFF, 0x00, 0x00, 0x80), 17, "#FF0000"}};
        for (const auto& c : cases) {
            const QString what = c.start.name(QColor::HexArgb);
            framework::FontDialog dialog(QFont("Sans Serif", 8), c.start);
            QVERIFY(dialog.testOption(QFontDialog::DontUseNativeDialog));
            auto* list = dialog.findChild<QComboBox*>("Couleur");
            QVERIFY(list);
            const auto swatch = [&](int i) {
                const QSize size = list->iconSize();
                return list->itemIcon(i).pixmap(size).toImage().pixelColor(size.width() / 2,
                                                                           size.height() / 2);
            };
            QCOMPARE(list->count(), c.items);
            for (int i = 0; i < list->count(); ++i) {
                const QColor colour = i < 16 ? QColor(basic[i].first) : c.start;
                QCOMPARE(list->itemText(i), i < 16 ? basic[i].second : c.shown);
                QCOMPARE(list->itemData(i).value<QColor>().rgba(), colour.rgba());
                QCOMPARE(swatch(i).rgb(), colour.rgb());
            }
            QVERIFY2(dialog.currentColour().rgba() == c.start.rgba(), qPrintable(what));
            QCOMPARE(list->currentText(), c.shown);

            auto* effects = qobject_cast<QGroupBox*>(list->parentWidget());
            QVERIFY(effects);
            const QList<QCheckBox*> boxes = effects->findChildren<QCheckBox*>();
            QCOMPARE(boxes.size(), 2);
            for (QCheckBox* box : boxes)
                QVERIFY(effects->layout()->indexOf(box) < effects->layout()->indexOf(list));

            auto* sample = dialog.findChild<QLineEdit*>("qt_fontDialog_sampleEdit");
            QVERIFY(sample);
            for (const QString& name : {QString("Rouge"), QString("Blanc")}) {
                list->setCurrentIndex(list->findText(name));
                QCOMPARE(dialog.currentColour(), list->currentData().value<QColor>());
                QCOMPARE(sample->palette().color(QPalette::Text), dialog.currentColour());
                // White shows on the sample's face.
                QVERIFY(sample->palette().color(QPalette::Base) != Qt::white);
            }
        }
    }

    // Each of the three signals ends the program's loop, also from inside a dialog's loop: the
    // dialog ends, then the program's loop, with 0.
    void terminationSignalsEndTheLoopFromInsideADialog_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void terminationSignalsEndTheLoopFromInsideADialog() {
        QFETCH(int, signal);
        framework::QuitOnTerminationSignals();
        QWidget owner;
        owner.show();
        QInputDialog prompt(&owner);
        bool dialogEnded = false;
        AnswerNextDialog<QInputDialog>([&](QInputDialog*) { std::raise(signal); });
        QTimer::singleShot(0, &owner, [&] {
            framework::ExecModal(prompt);
            dialogEnded = true;
        });
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        deadline.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(dialogEnded);
        QVERIFY(framework::TerminationRequested());
    }

    // A signal while a start-up box waits, before the program's loop has started: the box
    // ends, and a box the start-up would show after it returns at once, unseen.
    void terminationSignalsEndTheStartUpsDialogsBeforeTheLoop_data() {
        terminationSignalsEndTheLoopFromInsideADialog_data();
    }
    void terminationSignalsEndTheStartUpsDialogsBeforeTheLoop() {
        QFETCH(int, signal);
        framework::QuitOnTerminationSignals();
        QWidget owner;
        owner.show();
        QMessageBox first(QMessageBox::Critical, "Kestrimo", "first", QMessageBox::Ok, &owner);
        QMessageBox next(QMessageBox::Critical, "Kestrimo", "next", QMessageBox::Ok, &owner);
        AnswerNextDialog<QMessageBox>([&](QMessageBox*) { std::raise(signal); });
        QCOMPARE(framework::ExecModal(first), int(QDialog::Rejected));
        QCOMPARE(framework::ExecModal(next), int(QDialog::Rejected));
        QVERIFY(!next.isVisible());
        QVERIFY(framework::TerminationRequested());
        // The program's loop, had it been entered, starts afresh: so do the next rows.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCOMPARE(QApplication::exec(), 0);
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
