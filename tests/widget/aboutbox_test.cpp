// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The About box offscreen: its layout and texts, the mail link, and how it closes.
#include "support/dialogs.h"

#include "about/contact.h"
#include "about/taboutbox.h"
#include "framework/classiclook.h"

#include <QDesktopServices>
#include <QFrame>
#include <QPushButton>
#include <QTest>

using about::TAboutBox;

// Stands in for the system's mail program.
class MailRecorder : public QObject {
    Q_OBJECT
public:
    // The addresses in the order they were opened. init() empties the list, so a test sees only
    // what its own clicks opened.
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this method by its name through the meta-object, so it must stay a
    // slot that takes one QUrl and keep the name given in initTestCase().
    void open(const QUrl& url) { opened << url; }
};

// QTest runs each private slot as a test of its own, apart from the setup and cleanup slots and
// the _data slot, and every test builds a new box. The mail recorder is the only state they share.
class AboutBoxTest : public QObject {
    Q_OBJECT

    MailRecorder mail;

private slots:
    // From here on a mailto address opened through QDesktopServices goes to the recorder. Without
    // this the click test would start the mail program of the machine.
    void initTestCase() { QDesktopServices::setUrlHandler("mailto", &mail, "open"); }
    // The handler points at a member of this object, so it is removed before the object goes away.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("mailto"); }
    void init() { mail.opened.clear(); }

    // The box is not shown in this test: the sizes, positions and texts must already be in place
    // once it is constructed.
    void layoutAndTexts() {
        TAboutBox box;
        QCOMPARE(box.windowTitle(), QString("A propos"));
        QVERIFY(box.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!box.windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
        // A client area of 337 x 309 inside an inner border of 5 pixels, not resizable.
        QCOMPARE(box.minimumSize(), QSize(347, 319));
        // 337 + 5 + 5 = 347 and 309 + 5 + 5 = 319. A minimum equal to the maximum is what keeps
        // the user from resizing the box.
        QCOMPARE(box.maximumSize(), QSize(347, 319));
        // mapTo gives the position within the whole box, whereas geometry() in the table below is
        // relative to the direct parent. That is why the same panel is at (5, 5) here and at (0,
        // 0) there.
        QCOMPARE(box.Panel1->mapTo(&box, QPoint(0, 0)), QPoint(5, 5));

        const struct {
            QWidget* widget;
            QRect geometry;
        } fixed[] = {{box.Panel1, {0, 0, 337, 281}},
                     {box.ProgramIcon, {8, 8, 64, 64}},
                     {box.Comments, {32, 104, 265, 33}},
                     {box.Panel2, {81, 181, 160, 65}},
                     {box.OKButton, {127, 284, 75, 25}}};
        for (const auto& c : fixed)
            QCOMPARE(c.widget->geometry(), c.geometry);

        // Labels sized to their texts: where they start, what they say, their designed width.
        const QString address = QString::fromUtf8(about::ContactMailAddress);
        const struct {
            QLabel* label;
            QWidget* parent;
            QPoint at;
            QString text;
            // QFont::pixelSize() returns -1 for a font set in points, so this column also demands
            // fonts sized in pixels.
            int pixels;
            QColor colour;
            int designedWidth; // 0: a setting, as wide as it needs
        } labels[] = {
            {box.ProductName,
             box.Panel1,
             {96, 16},
             "Kestrimo par Orvanel",
             13,
             framework::kBlue,
             160},
            {box.Version, box.Panel1, {96, 40}, "3.0  juillet 2001", 13, framework::kBlue, 98},
            {box.Credit,
             box.Panel1,
             {40, 80},
             "Une production OrvanelSoft OpenSource",
             12,
             framework::kMaroon,
             250},
            {box.Label1, box.Panel1, {136, 264}, address, 12, framework::kMaroon, 0},
            {box.Label2,
             box.Panel1,
             {24, 142},
             "Si ce soft vous plait n'hésitez pas à envoyer 50fr ou plus!",
             11,
             Qt::black,
             267},
            {box.Label3, box.Panel1, {22, 157}, "à l'adresse suivante : ", 11, Qt::black, 102},
            {box.Label7, box.Panel1, {262, 224}, "Merci", 11, Qt::black, 26},
            {box.Label4, box.Panel1, {88, 264}, "e-mail : ", 11, Qt::black, 36},
            {box.Label6,
             box.Panel2,
             {13, 44},
             QString::fromUtf8(about::kPostalTown),
             11,
             Qt::black,
             0},
            {box.Label8,
             box.Panel2,
             {14, 12},
             QString::fromUtf8(about::kPostalRecipient),
             11,
             Qt::black,
             0},
            {box.Label9,
             box.Panel2,
             {12, 28},
             QString::fromUtf8(about::kPostalStreet),
             11,
             Qt::black,
             0},
        };
        for (const auto& l : labels) {
            QCOMPARE(l.label->parentWidget(), l.parent);
            QCOMPARE(l.label->pos(), l.at);
            QCOMPARE(l.label->text(), l.text);
            QCOMPARE(l.label->font().pixelSize(), l.pixels);
            QCOMPARE(l.label->palette().color(QPalette::WindowText), l.colour);
            // The width is measured with the label's own font as it is on this machine. It has to
            // fit the label as built and, where one is given, the designed width: "Merci" may need
            // 26 pixels at most.
            const int needed = QFontMetrics(l.label->font()).horizontalAdvance(l.text);
            QVERIFY2(l.label->width() >= needed, qPrintable(l.text));
            if (l.designedWidth > 0)
                QVERIFY2(needed <= l.designedWidth, qPrintable(l.text));
            // Every text stays inside its panel.
            QVERIFY2(l.parent->rect().contains(l.label->geometry()), qPrintable(l.text));
        }
        QVERIFY(address.endsWith("@example.org"));
        QVERIFY(box.Label1->font().underline());
        QVERIFY(box.ProductName->font().bold() && box.Credit->font().bold());

        // The 26 blanks are part of the text, which holds no line break of its own; only word wrap
        // can split it over two lines.
        QCOMPARE(box.Comments->text(),
                 "Démineur personnalisable par Orvanel" + QString(26, ' ') + "VERSION 3.0 Final");
        QVERIFY(box.Comments->wordWrap());
        QCOMPARE(box.OKButton->text(), QString("OK"));
        // Enter presses a dialog's default button, which the "Enter" row of the closing test
        // relies on.
        QVERIFY(box.OKButton->isDefault());
    }

    void programIconIsStretchedWithoutSmoothingAndTransparent() {
        TAboutBox box;
        const QImage icon = box.ProgramIcon->pixmap().toImage();
        // The loops below step by two, so (x, y) is the top-left pixel of a block and the three
        // offsets reach its other pixels. Smooth scaling would mix neighbouring colours and make
        // the pixels of a block differ.
        QCOMPARE(icon.size(), QSize(64, 64));
        // Each picture pixel is a 2 x 2 block.
        for (int y = 0; y < 64; y += 2)
            for (int x = 0; x < 64; x += 2)
                for (const QPoint d : {QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
                    QCOMPARE(icon.pixel(x + d.x(), y + d.y()), icon.pixel(x, y));
        // The colour of the bottom-left pixel is transparent; the picture itself is not.
        QCOMPARE(qAlpha(icon.pixel(0, 63)), 0);
        // Counts the fully opaque pixels. More than 2048 of the 4096 must remain, so a mask that
        // swallowed most of the picture would fail although the corner is right.
        int opaque = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                opaque += qAlpha(icon.pixel(x, y)) == 255;
        QVERIFY(opaque > 64 * 64 / 2);
    }

    void theAddressOpensAMailAndTheBoxStaysOpen() {
        TAboutBox box;
        // toString() decodes the address for reading, so the blank in the subject shows as a blank
        // and not as %20.
        QCOMPARE(TAboutBox::mailUrl().toString(),
                 QString("mailto:") + about::ContactMailAddress + "?subject=Kestrimo 2001");
        bool openAfterClicks = false;
        // exec() blocks until the box closes, so the clicks are prepared beforehand and run while
        // it is open.
        ModalScript script({[&](QWidget* dialog) {
            // Clicks on the other labels, and a right click on the address, must open nothing.
            for (QLabel* other : {box.ProductName, box.Label4, box.Comments, box.Label8})
                QTest::mouseClick(other, Qt::LeftButton);
            QTest::mouseClick(box.Label1, Qt::RightButton);
            QTest::mouseClick(box.Label1, Qt::LeftButton);
            openAfterClicks = dialog->isVisible();
            // Closes the box so that exec() can return.
            QTest::mouseClick(box.OKButton, Qt::LeftButton);
        }});
        QCOMPARE(box.exec(), int(QDialog::Accepted));
        QVERIFY(script.done());
        QVERIFY(openAfterClicks);
        // Of the six clicks on labels exactly one, the left click on the address, may have opened
        // something.
        QCOMPARE(mail.opened, QList<QUrl>{TAboutBox::mailUrl()});
    }

    // The "how" column selects the branch taken in the test: 0 clicks OK, 1 presses Return and 2
    // calls close(). Only the last one gives Rejected.
    void closesWithOkEnterOrTheCloseBoxButNotEsc_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << 0 << int(QDialog::Accepted);
        QTest::newRow("Enter") << 1 << int(QDialog::Accepted);
        QTest::newRow("close box") << 2 << int(QDialog::Rejected);
    }
    void closesWithOkEnterOrTheCloseBoxButNotEsc() {
        QFETCH(int, how);
        QFETCH(int, result);
        TAboutBox box;
        bool openAfterEsc = false;
        ModalScript script({[&](QWidget* dialog) {
            // QDialog by itself rejects on Esc, so the box has to hold that key back. It is sent
            // to the dialog and to the button, because a key goes first to the widget that has the
            // focus.
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTest::keyClick(box.OKButton, Qt::Key_Escape);
            // Noted here and checked after exec(), because by then the box is closed whatever Esc
            // did.
            openAfterEsc = dialog->isVisible();
            if (how == 0)
                QTest::mouseClick(box.OKButton, Qt::LeftButton);
            else if (how == 1)
                QTest::keyClick(dialog, Qt::Key_Return);
            else
                dialog->close();
        }});
        QCOMPARE(box.exec(), result);
        QVERIFY(openAfterEsc);
        QVERIFY(script.done());
    }
};

// Creates main() with a QApplication and runs the tests. The .moc include that follows is needed
// because the Q_OBJECT classes are declared in this source file and not in a header.
QTEST_MAIN(AboutBoxTest)
#include "aboutbox_test.moc"
